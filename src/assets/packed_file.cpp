/*
 * Reads and writes a file made of an entry table followed by the entries' bytes, back to back in
 * table order. Load parses the table and derives each offset, Find looks entries up by file name,
 * and the first IsWhole checks all entries in one pass and keeps the results until the next Reset.
 * Write builds the same layout in a side file and renames it into place.
 */
#include "assets/packed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "assets/binary_io.h"
#include "assets/file_hash.h"

namespace vesk {

namespace fs = std::filesystem;

void PackedFile::Reset() {
  path_.clear();
  files_.clear();
  byName_.clear();
  whole_.clear();
  verified_ = false;
}

// Members are filled only after every check has passed, so a failed load leaves the object empty.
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
  // Offsets are not stored but summed from the lengths. If the table ends at 100 and the lengths
  // are 30, 0 and 20, the entries start at 100, 130 and 130, and the file needs at least 150
  // bytes.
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
  for (size_t i = 0; i < files_.size(); ++i) byName_.emplace(std::string(FileNamePart(files_[i].name)), i);
  return true;
}

// Folders in `name` are ignored. The pointer refers into files_ and dies with the next Load or
// Reset.
const VFile* PackedFile::Find(std::string_view name) const {
  auto it = byName_.find(FileNamePart(name));
  return it == byName_.end() ? nullptr : &files_[it->second];
}

// `entry` must be an element of files_, such as Find returns, not a copy: its index comes from its
// address.
bool PackedFile::IsWhole(const VFile& entry) const {
  if (!verified_) Verify();
  size_t i = static_cast<size_t>(&entry - files_.data());
  return i < whole_.size() && whole_[i];
}

void PackedFile::Verify() const {
  // One sequential read of the data area: entries lie in table order, back to back.
  verified_ = true;
  const size_t n = files_.size();
  // Entries count as not whole until proven, so a file that cannot be opened fails them all, and
  // with verified_ already set it is not tried again.
  whole_.assign(n, false);
  if (n == 0) return;
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  size_t index = 0;
  int64_t left = files_.front().len;
  uint32_t crc = 0;
  // Closes the current entry once its bytes are used up and moves to the next. The loop also
  // passes over empty entries, whose CRC is 0.
  auto settle = [&] {
    while (index < n && left == 0) {
      whole_[index] = HashMatches(crc, files_[index].hash);
      if (++index < n) left = files_[index].len;
      crc = 0;
    }
  };
  // Handles empty entries at the front; if all are empty, nothing is read.
  settle();
  // Read into memory nobody zeroes first: every byte used is one pread wrote.
  constexpr size_t kBlock = 1 << 20;
  auto buf = std::make_unique_for_overwrite<char[]>(kBlock);
  off_t at = static_cast<off_t>(files_.front().offset);
  while (index < n) {
    // Stops at the end of the last entry, so bytes after it are not read.
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(kBlock), files_.back().offset + files_.back().len - at);
    ssize_t got = ::pread(fd, buf.get(), static_cast<size_t>(want), at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // shorter than its table: the rest stays not whole
    at += got;
    std::string_view chunk(buf.get(), static_cast<size_t>(got));
    // One block can span several entries: with lengths 30 and 50, a chunk of 80 bytes is split
    // into 30, settled, then 50.
    while (!chunk.empty() && index < n) {
      size_t take = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(chunk.size())));
      crc = Crc32(chunk.substr(0, take), crc);
      chunk.remove_prefix(take);
      left -= static_cast<int64_t>(take);
      settle();
    }
  }
  ::close(fd);
}

namespace {

// Loops because write may accept only part of the data. On failure errno is left for the caller to
// read.
bool WriteAll(int fd, const char* data, size_t n) {
  // A write that makes no progress (a full disk can answer 0) fails as ENOSPC.
  while (n > 0) {
    ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool CopyRange(int out, const PackedFile::Source& s, std::string* error, int* errnum);

}  // namespace

// Lengths and hashes go into the table as the sources give them; the hash is not computed from the
// copied bytes. On failure `errnum`, if given, receives the error of the output side, or 0 when a
// source could not be read.
bool PackedFile::Write(const std::string& path, const std::vector<Source>& sources, std::string* error, int* errnum) {
  int refused = 0;
  ByteWriter table;
  table.I32(static_cast<int32_t>(sources.size()));
  for (const Source& s : sources) {
    table.Str(s.file.name);
    table.I64(s.file.len);
    table.Str(s.file.hash);
  }
  // The old file stays intact until the rename, so `path` may itself be one of the sources.
  const std::string temp = path + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errnum) *errnum = errno;
    *error = temp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, table.data().data(), table.data().size());
  if (!ok) {
    refused = errno;
    *error = temp + ": " + std::strerror(errno);
  }
  for (size_t i = 0; ok && i < sources.size(); ++i) ok = CopyRange(fd, sources[i], error, &refused);
  // Data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (ok && ::fsync(fd) != 0) {
    refused = errno;
    *error = temp + ": " + std::strerror(errno);
    ok = false;
  }
  // Closes in every case, but records a close error only if nothing failed earlier, which keeps
  // the first message.
  if (::close(fd) != 0 && ok) {
    refused = errno;
    *error = temp + ": " + std::strerror(errno);
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    refused = errno;
    *error = path + ": " + std::strerror(errno);
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (errnum) *errnum = refused;
    return false;
  }
  // Make the rename itself durable.
  std::string folder(FolderPart(path));
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failure to open or sync the folder does not fail the write, as the new file is already in
  // place.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

namespace {

// Sets `errnum` only when writing fails, which lets Write tell a refused output from a bad source.
bool CopyRange(int out, const PackedFile::Source& s, std::string* error, int* errnum) {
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
    // An early end is an error, because the table already written promises the full length and
    // later offsets depend on it.
    if (got <= 0) {
      *error = s.sourcePath + ": " + (got < 0 ? std::strerror(errno) : "shorter than its recorded length") + " (" + s.file.name + ")";
      ok = false;
      break;
    }
    if (!WriteAll(out, buf, static_cast<size_t>(got))) {
      *errnum = errno;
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
