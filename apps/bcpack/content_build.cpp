/*
 * Runs the content build through a staging folder inside the output folder. Scan groups the source
 * files by folder; Build checks names and scripts, adds the packed HUD atlases as one more folder
 * and zips each folder into a bundle. Positions in the folder list tie assets, bundles and
 * dependencies together in the manifest, so the list must not change once numbering has begun. The
 * packaged and release folders are replaced after the bundles, the packed file and the version are
 * ready, so a failure before that point leaves the previous output in place.
 */
#include "content_build.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "assets/bundle_names.h"
#include "assets/file_hash.h"
#include "assets/manifest.h"
#include "assets/packed_file.h"
#include "assets/versions.h"
#include "atlas_pack.h"
#include "source_checks.h"
#include "zip_writer.h"

namespace bcpack {

namespace fs = std::filesystem;

namespace {

constexpr const char* kRoot = "Assets";
constexpr const char* kLuaFolder = "LuaBytes";
constexpr const char* kDepsFile = ".deps";

struct Folder {
  std::string rel;                 // "UI/Main", relative to the source
  std::string dir;                 // "Assets/UI/Main"
  std::vector<fs::path> files;     // sorted
  std::vector<std::string> deps;   // folder paths relative to the source
};

bool ReadFile(const fs::path& path, std::string* out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    *error = "cannot read " + path.string();
    return false;
  }
  *out = s.str();
  return true;
}

// The source folder itself comes out as "." and is turned into an empty string, which Scan maps to
// plain "Assets". Forward slashes on all platforms let the result be compared with .deps lines and
// the folder constants.
std::string RelativeDir(const fs::path& source, const fs::path& folder) {
  std::string rel = fs::relative(folder, source).generic_string();
  return rel == "." ? std::string() : rel;
}

// The slash in the prefix keeps out a sibling such as "LuaBytesOld", while "LuaBytes/Game"
// matches.
bool IsLuaDir(const std::string& rel) { return rel == kLuaFolder || rel.rfind(std::string(kLuaFolder) + "/", 0) == 0; }

// Every folder that directly holds files, in sorted order.
bool Scan(const fs::path& source, std::vector<Folder>* folders, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(source, ec)) {
    *error = "cannot read source folder " + source.string() + ": not a folder";
    return false;
  }
  // Files of one folder need not come in a row during the walk, so they are collected by path; the
  // map also yields the folders in sorted order.
  std::map<std::string, Folder> byRel;
  auto it = fs::recursive_directory_iterator(source, fs::directory_options::none, ec);
  if (ec) {
    *error = "cannot read source folder " + source.string() + ": " + ec.message();
    return false;
  }
  for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) {
      *error = "cannot read " + it->path().string() + ": " + ec.message();
      return false;
    }
    const fs::path& p = it->path();
    std::string name = p.filename().string();
    bool hidden = name[0] == '.';
    // Directories steer the walk but make no entry of their own. HudAtlas is left out at the top
    // level alone; a folder such as UI/HudAtlas is scanned like others.
    if (it->is_directory(ec)) {
      // HUD art is packed into atlases instead (see AddAtlasFolder).
      if (hidden || RelativeDir(source, p) == kAtlasSourceFolder) it.disable_recursion_pending();
      continue;
    }
    std::string rel = RelativeDir(source, p.parent_path());
    Folder& f = byRel[rel];
    f.rel = rel;
    f.dir = rel.empty() ? kRoot : std::string(kRoot) + "/" + rel;
    // Tested ahead of the hidden-file rule, which would otherwise drop it for its leading dot. Its
    // lines are kept as text, because the folders they name may not have been visited yet; Build
    // resolves them.
    if (name == kDepsFile) {
      std::string text;
      if (!ReadFile(p, &text, error)) return false;
      std::istringstream lines(text);
      for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) f.deps.push_back(line);
      }
    } else if (!hidden) {
      if (!fs::is_regular_file(p, ec)) {
        *error = "cannot read " + p.string() + ": not a regular file (or a broken link)";
        return false;
      }
      f.files.push_back(p);
    }
  }
  for (auto& [rel, f] : byRel) {
    // A folder holding just a .deps file or hidden files has an entry here but makes no bundle, so
    // it can't be named as a dependency either.
    if (f.files.empty()) continue;
    std::sort(f.files.begin(), f.files.end());
    folders->push_back(std::move(f));
  }
  return true;
}

std::string AssetName(const Folder& folder, const fs::path& file) {
  std::string name = file.filename().string();
  // Scripts are read as text assets named "<file>.lua.bytes".
  if (IsLuaDir(folder.rel) && file.extension() == ".lua") name += ".bytes";
  return name;
}

// Length and checksum are read back from disk, so the file must be completely written first. The
// name drops the directory, which fits the flat layout of the output folders.
vesk::VFile Describe(const fs::path& path) {
  vesk::VFile f;
  f.name = path.filename().string();
  f.len = static_cast<int64_t>(fs::file_size(path));
  f.hash = vesk::HashText(vesk::FileCrc32(path.string()).value_or(0));
  return f;
}

bool CopyInto(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) *error = "cannot write " + to.string() + ": " + ec.message();
  return !ec;
}

bool WriteText(const fs::path& path, const std::string& text, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) *error = "cannot write " + path.string();
  return static_cast<bool>(out);
}

// The atlas pages and the catalogue packed from HudAtlas/, as the files of
// one more folder (merged with one that already holds files).
bool AddAtlasFolder(const fs::path& source, const fs::path& staging, std::vector<Folder>* folders, std::string* error) {
  std::error_code ec;
  // A source without HUD art is normal and leaves the folder list as it is.
  if (!fs::is_directory(source / kAtlasSourceFolder, ec)) return true;
  AtlasPackResult packed;
  if (!PackAtlases(source / kAtlasSourceFolder, staging / "atlas", &packed, error)) return false;
  if (packed.files.empty()) return true;
  // The source may itself have files in the output folder's place. The pages then join that entry,
  // so one folder still makes one bundle, and Build refuses a page that shares its name with a
  // file there.
  auto it = std::find_if(folders->begin(), folders->end(), [](const Folder& f) { return f.rel == kAtlasOutputFolder; });
  if (it == folders->end()) {
    Folder f;
    f.rel = kAtlasOutputFolder;
    f.dir = std::string(kRoot) + "/" + kAtlasOutputFolder;
    folders->push_back(std::move(f));
    // push_back may move the vector's storage, so the iterator has to be taken anew.
    it = folders->end() - 1;
  }
  it->files.insert(it->files.end(), packed.files.begin(), packed.files.end());
  // Compared by file name because the merged files lie in two directories; comparing full paths
  // would make the order depend on where the output folder is.
  std::sort(it->files.begin(), it->files.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
  // Puts an appended folder in its sorted place before Build hands out indexes. It shifts
  // elements, so the iterator above must not be used afterwards.
  std::sort(folders->begin(), folders->end(), [](const Folder& a, const Folder& b) { return a.rel < b.rel; });
  return true;
}

}  // namespace

std::string ReleaseFolder(const std::string& platform) {
  if (platform == "android") return "zr_android_release_new";
  if (platform == "ios") return "zr_ios_release";
  if (platform == "windows") return "zr_windows_release";
  return {};
}

bool Build(const BuildOptions& options, const std::function<void(const std::string&)>& progress, BuildSummary* summary,
           std::string* error) {
  const fs::path source(options.source);
  const fs::path out(options.out);
  std::vector<Folder> folders;
  if (!Scan(source, &folders, error)) return false;
  std::vector<std::string> rels;
  std::vector<fs::path> luaFiles;
  for (const Folder& f : folders) {
    rels.push_back(f.rel);
    if (IsLuaDir(f.rel))
      for (const fs::path& file : f.files)
        if (file.extension() == ".lua") luaFiles.push_back(file);
  }
  if (!CheckBundleNames(rels, error) || !CheckLuaSyntax(source, luaFiles, error)) return false;
  if (progress)
    for (const std::string& warning : EntryWarnings(source)) progress(warning);
  // Unknown names are refused before the staging folder is made. The release loop at the end
  // relies on this check.
  for (const std::string& p : options.platforms)
    if (ReleaseFolder(p).empty()) {
      *error = "unknown platform " + p + " (android, ios or windows)";
      return false;
    }

  std::error_code ec;
  const fs::path staging = out / ".staging";
  // A build that failed earlier may have left its staging files behind, and they must not mix with
  // the new ones.
  fs::remove_all(staging, ec);
  fs::create_directories(staging, ec);
  if (ec) {
    *error = "cannot create " + staging.string() + ": " + ec.message();
    return false;
  }
  if (!AddAtlasFolder(source, staging, &folders, error)) return false;
  // Checked after the atlas step, because a source that holds nothing but HudAtlas is still a
  // valid one.
  if (folders.empty()) {
    fs::remove_all(staging, ec);
    *error = "source folder " + source.string() + " holds no files";
    return false;
  }

  vesk::Manifest manifest;
  // Numbers the folders in a pass of their own, so a .deps file can name a folder that comes later
  // in the list.
  std::map<std::string, int32_t> indexOfRel;
  for (const Folder& f : folders) {
    indexOfRel[f.rel] = static_cast<int32_t>(manifest.dirs.size());
    manifest.dirs.push_back(f.dir);
  }
  std::vector<fs::path> contentFiles;
  for (size_t i = 0; i < folders.size(); ++i) {
    const Folder& f = folders[i];
    const auto index = static_cast<int32_t>(i);
    ZipEntries entries;
    std::map<std::string, fs::path> seen;
    for (const fs::path& file : f.files) {
      std::string bytes;
      if (!ReadFile(file, &bytes, error)) return false;
      std::string name = AssetName(f, file);
      // Different files can end up with one asset name: in a Lua folder, Main.lua becomes
      // Main.lua.bytes and collides with a file already called that.
      if (auto [it, fresh] = seen.emplace(name, file); !fresh) {
        *error = "two assets named " + name + " in " + f.dir + ": " + it->second.string() + " and " + file.string();
        return false;
      }
      // The same index serves twice because folder i makes bundle i. The name is copied here and
      // moved on the next line, so the two lines can't be swapped.
      manifest.assets.push_back({name, index, index});
      entries.emplace_back(std::move(name), std::move(bytes));
    }
    // Renaming can change the order: Main.lua sorts before Main.lua.a as a file, but after it as
    // Main.lua.bytes.
    std::sort(entries.begin(), entries.end());
    vesk::BundleRef ref;
    ref.name = vesk::PathToBundleName(f.dir);
    ref.id = index;
    for (const std::string& dep : f.deps) {
      auto it = indexOfRel.find(dep);
      if (it == indexOfRel.end()) {
        *error = (source / f.rel / kDepsFile).string() +
                 ": no folder " + dep + " with files";
        return false;
      }
      ref.deps.push_back(it->second);
    }
    fs::path bundlePath = staging / ref.name;
    if (!WriteZip(bundlePath.string(), entries, error)) return false;
    vesk::VFile described = Describe(bundlePath);
    ref.len = described.len;
    ref.hash = described.hash;
    if (IsLuaDir(f.rel)) manifest.luaBundles.push_back({index, index});
    if (progress) progress("[" + std::to_string(i + 1) + "/" + std::to_string(folders.size()) + "] " + ref.name + ": " +
                           std::to_string(entries.size()) + " assets, " + std::to_string(ref.len) + " bytes");
    summary->assets += entries.size();
    manifest.bundles.push_back(std::move(ref));
    contentFiles.push_back(bundlePath);
  }
  summary->bundles = folders.size();

  const std::string manifestBundle = "manifest.kelpad";
  // Written after the other bundles because the manifest holds their lengths and hashes. It joins
  // the content files, and so the version list, but has no entry in itself.
  if (!WriteZip((staging / manifestBundle).string(), {{"Manifest.asset", manifest.ToJson()}}, error)) return false;
  contentFiles.push_back(staging / manifestBundle);
  std::sort(contentFiles.begin(), contentFiles.end());

  std::vector<vesk::VFile> content;
  std::vector<vesk::PackedFile::Source> sources;
  for (const fs::path& p : contentFiles) {
    content.push_back(Describe(p));
    sources.push_back({content.back(), p.string(), 0});
  }
  const fs::path res = staging / vesk::Versions::Dataname;
  if (!vesk::PackedFile::Write(res.string(), sources, error)) return false;
  std::string note;
  // The previous version list is read from the packaged folder, so this has to happen before
  // layout clears that folder.
  if (!ChooseVersion(ReadPreviousBuild(out / "packaged" / vesk::Versions::Filename), content, options.version,
                     &summary->version, &note, error))
    return false;
  if (progress && !note.empty()) progress(note);
  // The packed file goes first, which is what front() below relies on. It isn't part of the
  // content that ChooseVersion compares.
  std::vector<vesk::VFile> withRes{Describe(res)};
  withRes.insert(withRes.end(), content.begin(), content.end());
  summary->resBytes = withRes.front().len;

  // Empties and refills one output folder. Release folders get the packed file and the loose
  // files, the packaged folder one or the other. The version list is saved last, and it lists the
  // packed file just where that was copied.
  auto layout = [&](const fs::path& folder, bool asRes, bool loose) {
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec) {
      *error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
    if (asRes && !CopyInto(res, folder / vesk::Versions::Dataname, error)) return false;
    if (loose)
      for (const fs::path& p : contentFiles)
        if (!CopyInto(p, folder / p.filename(), error)) return false;
    return vesk::Versions::SaveVersions((folder / vesk::Versions::Filename).string(), summary->version, asRes ? withRes : content, error);
  };

  if (!layout(out / "packaged", options.packagedAsRes, !options.packagedAsRes)) return false;
  std::string appVersion;
  if (options.appVersion) {
    // ordered_json keeps the keys in the order written here; the plain json type would sort them
    // by name.
    appVersion = nlohmann::ordered_json{{"Name", options.appVersion->name},
                                        {"ForceUpdate", options.appVersion->forceUpdate},
                                        {"DownloadUrl", options.appVersion->downloadUrl}}
                     .dump();
    // The updater reads the record at the server's base address, beside the release folders.
    if (!WriteText(out / "gameversion.txt", appVersion, error)) return false;
  }
  for (const std::string& platform : options.platforms) {
    // The platform check above guarantees a name here. An empty one would make this the output
    // folder itself, and layout would wipe it along with the staging files.
    fs::path folder = out / ReleaseFolder(platform);
    if (!layout(folder, true, true)) return false;
    if (options.appVersion && !WriteText(folder / "gameversion.txt", appVersion, error)) return false;
  }
  // The layouts copy from the staging folder, so it can go only after the last of them.
  fs::remove_all(staging, ec);
  return true;
}

}  // namespace bcpack
