/*
 * Loads a whole archive file into memory, and writes pending archive bytes out through a file
 * handle that closes itself on every early return.
 */
#include "serialization/archive_file.h"

#include <cstdio>
#include <memory>

namespace serialization_detail {
namespace {
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;
}  // namespace

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  File f(std::fopen(path.c_str(), "rb"));
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f.get())) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end of the file and on an error; on an error the partial bytes are
  // dropped.
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

bool FlushArchiveToFile(const std::string& path, SerializeType mode, bool& created,
                        const uint8_t* data, int32_t count) {
  if (path.empty() || mode == SerializeType::read) return false;
  File f;
  if (mode == SerializeType::write && !created) {
    created = true;
    std::remove(path.c_str());
    f.reset(std::fopen(path.c_str(), "wbx"));  // exclusive: fails when the file is still there
  } else {
    if (count <= 0) return false;
    f.reset(std::fopen(path.c_str(), "ab"));
  }
  if (!f) return false;
  if (count > 0 && std::fwrite(data, 1, static_cast<size_t>(count), f.get()) != static_cast<size_t>(count)) {
    return false;
  }
  if (std::fflush(f.get()) != 0) return false;
  // release() stops the deleter from closing the file a second time, and calling fclose here lets
  // a failure of the close reach the caller.
  return std::fclose(f.release()) == 0;
}

}  // namespace serialization_detail
