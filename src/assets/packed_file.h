#pragma once
// The packed file "res": a count, an entry table (name, len, hash as in the
// version list) and the files' bytes concatenated in entry order. Entries are
// found by file name without folders.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/vfile.h"

namespace vesk {

class PackedFile {
 public:
  // Reads the entry table and computes each entry's offset. A missing file,
  // a damaged table or a table promising more bytes than the file holds fails
  // with a message in `error`.
  bool Load(const std::string& path, std::string* error);
  const VFile* Find(std::string_view name) const;
  // Whether the bytes of `entry` (one of files()) in the file have its length
  // and CRC-32 now. The first call reads the whole file once and remembers
  // every entry's answer.
  bool IsWhole(const VFile& entry) const;
  const std::vector<VFile>& files() const { return files_; }
  const std::string& path() const { return path_; }
  void Reset();

  // Where one entry's bytes come from when a packed file is written.
  struct Source {
    VFile file;               // name, len and hash to record
    std::string sourcePath;   // file to copy `file.len` bytes from
    int64_t sourceOffset = 0;
  };
  // Writes a packed file beside `path` and renames it into place, so that a
  // crash leaves either the old file or the complete new one. False (and
  // `error`, and the errno of a refused write in `errnum`) when a source is
  // short or unreadable or the disk refuses.
  static bool Write(const std::string& path, const std::vector<Source>& sources, std::string* error, int* errnum = nullptr);

 private:
  void Verify() const;

  std::string path_;
  std::vector<VFile> files_;
  // Looked up by string_view, so that a check of thousands of names allocates none.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> byName_;  // file name part -> first entry of that name
  mutable std::vector<bool> whole_;                 // by entry, once verified
  mutable bool verified_ = false;
};

}  // namespace vesk
