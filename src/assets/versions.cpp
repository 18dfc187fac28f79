/*
 * Decides which content files still have to be fetched and rebuilds the packed file from what has
 * arrived. LoadVersions fills the package or server table from a version list and LoadDisk reads
 * the packed file's entry table; IsNew and FilesToFetch then look for each file in the packed file
 * first and as a loose file second. UpdateDisk merges both sources into a new packed file. The
 * tables are static and shared, so the server list must be loaded before UpdateDisk, and LoadDisk
 * must run again after it has rewritten the loaded file.
 */
#include "assets/versions.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "assets/binary_io.h"
#include "assets/file_hash.h"
#include "util/log_utils.h"

namespace vesk {

namespace fs = std::filesystem;

bool Versions::verifyHash = true;
std::map<std::string, VFile> Versions::package_;
std::map<std::string, VFile> Versions::server_;
PackedFile Versions::disk_;

void Versions::Reset() {
  package_.clear();
  server_.clear();
  disk_.Reset();
}

bool Versions::ReadVersions(const std::string& path, int32_t* version, std::vector<VFile>* files, std::string* error) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    *error = path + ": cannot open";
    return false;
  }
  ByteReader r(in);
  r.I32(*version, "version");
  ReadVFileEntries(r, size, *files);
  if (!r.ok()) {
    *error = path + ": damaged version list: " + r.error();
    // Entries read before the damage are dropped, so no caller works on half a list; the version
    // may already have been set.
    files->clear();
    return false;
  }
  return true;
}

// The layout is version, count, then name, length and hash for each entry; id and offset are not
// stored.
bool Versions::SaveVersions(const std::string& path, int32_t version, const std::vector<VFile>& files, std::string* error) {
  ByteWriter w;
  w.I32(version);
  w.I32(static_cast<int32_t>(files.size()));
  for (const VFile& f : files) {
    w.Str(f.name);
    w.I64(f.len);
    w.Str(f.hash);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(w.data().data(), static_cast<std::streamsize>(w.data().size()));
  // Closing flushes the buffered bytes, so a write that fails late still shows in the stream state
  // tested next.
  out.close();
  if (!out) {
    *error = path + ": cannot write";
    return false;
  }
  return true;
}

int32_t Versions::LoadVersion(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  ByteReader r(in);
  int32_t version = -1;
  return r.I32(version, "version") ? version : -1;
}

std::vector<VFile> Versions::LoadVersions(const std::string& path, bool update) {
  int32_t version = -1;
  std::vector<VFile> files;
  std::string error;
  auto& table = update ? server_ : package_;
  // Cleared before reading, so a failed load leaves an empty table and not the entries of an
  // earlier list.
  table.clear();
  if (!ReadVersions(path, &version, &files, &error)) {
    LogUtils::LogError("LoadVersions: {0}", error);
    return {};
  }
  LogUtils::Log("LoadVersions:{0}", version);
  fs::path folder = fs::path(path).parent_path();
  for (const VFile& f : files) {
    std::string_view sub = FolderPart(f.name);
    if (!sub.empty()) {
      std::error_code ec;
      fs::create_directories(folder / std::string(sub), ec);
    }
    // The key drops the folder, so "a/x.png" and "b/x.png" share the key "x.png" and the later
    // entry wins.
    table[std::string(FileNamePart(f.name))] = f;
  }
  return files;
}

// Compares the entry table first and reads the packed bytes only when length and hash already
// agree.
bool Versions::HeldPacked(std::string_view name, int64_t len, const std::string& hash) {
  const VFile* packed = disk_.Find(name);
  return packed && packed->len == len && HashEquals(packed->hash, hash) && (!verifyHash || disk_.IsWhole(*packed));
}

bool Versions::IsNew(const std::string& path, int64_t len, const std::string& hash) {
  return !HeldPacked(FileNamePart(path), len, hash) && !FileIsWhole(path, len, verifyHash ? &hash : nullptr);
}

std::vector<VFile> Versions::FilesToFetch(const std::string& folder, const std::vector<VFile>& list) {
  // The loose path is built only for files the packed file does not hold.
  std::vector<VFile> missing;
  // Starts at 1 because entry 0 is the packed file itself. The folder is joined by plain
  // concatenation, so it must end with a separator.
  for (size_t i = 1; i < list.size(); ++i) {
    const VFile& f = list[i];
    if (!HeldPacked(FileNamePart(f.name), f.len, f.hash) && !FileIsWhole(folder + f.name, f.len, verifyHash ? &f.hash : nullptr))
      missing.push_back(f);
  }
  return missing;
}

bool Versions::LoadDisk(const std::string& path) {
  std::string error;
  if (disk_.Load(path, &error)) return true;
  std::error_code ec;
  // A packed file that does not exist yet is a normal state and stays out of the log; only an
  // unreadable one is reported.
  if (fs::exists(path, ec)) LogUtils::LogError("LoadDisk: {0}", error);
  return false;
}

bool Versions::UpdateDisk(const std::string& path, std::vector<VFile> newFiles, std::string* errorOut, int* errnum) {
  const fs::path folder = fs::path(path).parent_path();
  std::string error;
  auto fail = [&](int refused) {
    LogUtils::LogError("UpdateDisk: {0}", error);
    if (errorOut) *errorOut = error;
    if (errnum) *errnum = refused;
    return false;
  };
  // The loaded table already knows which of its entries are whole.
  PackedFile loaded;
  std::error_code ec;
  if (disk_.path() != path && fs::exists(path, ec) && !loaded.Load(path, &error)) {
    // A damaged packed file holds nothing worth keeping; the listed files must then all be loose.
    LogUtils::LogError("UpdateDisk: {0}", error);
    loaded.Reset();
  }
  const PackedFile& current = disk_.path() == path ? disk_ : loaded;

  std::set<std::string> packed;
  std::vector<PackedFile::Source> sources;
  std::vector<std::string> loose;
  for (const VFile& f : newFiles) {
    // When two new files share a name without folder, the first one is used and the later ones are
    // skipped.
    if (!packed.insert(std::string(FileNamePart(f.name))).second) continue;
    sources.push_back({f, (folder / f.name).string(), 0});
    loose.push_back(sources.back().sourcePath);
  }
  for (const auto& [name, listed] : server_) {
    if (name == Dataname || packed.count(name)) continue;
    VFile entry = listed;
    entry.offset = -1;
    const std::string loosePath = (folder / listed.name).string();
    const VFile* old = current.Find(name);
    // An entry of the current packed file is reused only if it matches the server's length and
    // hash; otherwise a whole loose file must supply it.
    if (old && old->len == listed.len && HashEquals(old->hash, listed.hash) && (!verifyHash || current.IsWhole(*old))) {
      sources.push_back({entry, current.path(), old->offset});
    } else if (FileIsWhole(loosePath, listed.len, verifyHash ? &listed.hash : nullptr)) {
      sources.push_back({entry, loosePath, 0});
      loose.push_back(loosePath);
    } else {
      error = listed.name + " is listed but neither whole beside " + path + " nor inside it";
      return fail(0);
    }
    packed.insert(name);
  }
  int refused = 0;
  if (!PackedFile::Write(path, sources, &error, &refused)) return fail(refused);
  if (disk_.path() == path) disk_.Reset();  // its offsets describe the old file
  // Loose files go only after the new packed file has been written, so a failed write leaves them
  // for another try.
  for (const std::string& p : loose) fs::remove(p, ec);
  return true;
}

}  // namespace vesk
