#include "assets/packed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "assets/binary_io.h"
#include "assets/file_hash.h"

namespace vesk {

namespace fs = std::filesystem;

void PackedFile::Reset() {
  path_.clear();
  files_.clear();
}

bool PackedFile::Load(const std::string& path, std::string* error) {
  Reset();
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  std::ifstream in(path, std::ios::binary);
  if (ec || !in) {
    *error = path + ": cannot open";
    return false;
  }
  ByteReader r(in);
  std::vector<VFile> files;
  ReadVFileEntries(r, size, files);
  if (!r.ok()) {
    *error = path + ": damaged entry table: " + r.error();
    return false;
  }
  uint64_t offset = static_cast<uint64_t>(r.position());
  for (VFile& f : files) {
    f.offset = static_cast<int64_t>(offset);
    offset += static_cast<uint64_t>(f.len);
    if (offset > size) {
      *error = path + ": entry " + f.name + " runs past the end of the file";
      return false;
    }
  }
  path_ = path;
  files_ = std::move(files);
  return true;
}

const VFile* PackedFile::Find(std::string_view name) const {
  std::string_view wanted = FileNamePart(name);
  for (const VFile& f : files_)
    if (FileNamePart(f.name) == wanted) return &f;
  return nullptr;
}

namespace {

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool CopyRange(int out, const PackedFile::Source& s, std::string* error);

}  // namespace

bool PackedFile::Write(const std::string& path, const std::vector<Source>& sources, std::string* error) {
  ByteWriter table;
  table.I32(static_cast<int32_t>(sources.size()));
  for (const Source& s : sources) {
    table.Str(s.file.name);
    table.I64(s.file.len);
    table.Str(s.file.hash);
  }
  const std::string temp = path + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = temp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, table.data().data(), table.data().size());
  if (!ok) *error = temp + ": " + std::strerror(errno);
  for (size_t i = 0; ok && i < sources.size(); ++i) ok = CopyRange(fd, sources[i], error);
  if (ok && ::fsync(fd) != 0) {
    *error = temp + ": " + std::strerror(errno);
    ok = false;
  }
  ::close(fd);
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    *error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  std::string folder(FolderPart(path));
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

namespace {

bool CopyRange(int out, const PackedFile::Source& s, std::string* error) {
  int in = ::open(s.sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = s.sourcePath + ": " + std::strerror(errno);
    return false;
  }
  char buf[1 << 16];
  int64_t left = s.file.len;
  off_t at = s.sourceOffset;
  bool ok = true;
  while (ok && left > 0) {
    ssize_t got = ::pread(in, buf, static_cast<size_t>(std::min<int64_t>(left, sizeof buf)), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      *error = s.sourcePath + ": " + (got < 0 ? std::strerror(errno) : "shorter than its recorded length") + " (" + s.file.name + ")";
      ok = false;
      break;
    }
    if (!WriteAll(out, buf, static_cast<size_t>(got))) {
      *error = std::string("writing the packed file: ") + std::strerror(errno);
      ok = false;
    }
    left -= got;
    at += got;
  }
  ::close(in);
  return ok;
}

}  // namespace

}  // namespace vesk
