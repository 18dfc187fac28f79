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
    files->clear();
    return false;
  }
  return true;
}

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
    table[std::string(FileNamePart(f.name))] = f;
  }
  return files;
}

bool Versions::IsNew(const std::string& path, int64_t len, const std::string& hash) {
  std::string name(FileNamePart(path));
  if (auto it = package_.find(name); it != package_.end()) {
    if (name == Dataname) return false;
    if (it->second.len == len && HashEquals(it->second.hash, hash)) return false;
  }
  if (const VFile* packed = disk_.Find(name); packed && packed->len == len && HashEquals(packed->hash, hash)) return false;
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  if (ec) return true;
  if (static_cast<int64_t>(size) != len) return true;
  if (!verifyHash) return false;
  auto crc = FileCrc32(path);
  return !crc || !HashEquals(HashText(*crc), hash);
}

bool Versions::LoadDisk(const std::string& path) {
  std::string error;
  if (disk_.Load(path, &error)) return true;
  std::error_code ec;
  if (fs::exists(path, ec)) LogUtils::LogError("LoadDisk: {0}", error);
  return false;
}

bool Versions::UpdateDisk(const std::string& path, std::vector<VFile> newFiles) {
  const fs::path folder = fs::path(path).parent_path();
  PackedFile current;
  std::string error;
  std::error_code ec;
  if (fs::exists(path, ec) && !current.Load(path, &error)) {
    // A damaged packed file holds nothing worth keeping; the new files still go in.
    LogUtils::LogError("UpdateDisk: {0}", error);
    current.Reset();
  }
  std::set<std::string> fresh;
  for (const VFile& f : newFiles) fresh.insert(std::string(FileNamePart(f.name)));

  std::vector<PackedFile::Source> sources;
  for (const VFile& f : newFiles) sources.push_back({f, (folder / f.name).string(), 0});
  // Entries still listed by the server and not replaced are carried over
  // straight from the old packed file, without a loose copy in between.
  for (const VFile& old : current.files()) {
    std::string name(FileNamePart(old.name));
    if (!server_.count(name) || fresh.count(name)) continue;
    VFile kept = old;
    kept.offset = -1;
    sources.push_back({kept, path, old.offset});
    fresh.insert(name);
  }
  if (!PackedFile::Write(path, sources, &error)) {
    LogUtils::LogError("UpdateDisk: {0}", error);
    return false;
  }
  for (const VFile& f : newFiles) fs::remove(folder / f.name, ec);
  return true;
}

}  // namespace vesk
