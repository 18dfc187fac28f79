#pragma once
#include <cstdint>
#include <string>

namespace vesk {

// One content file of a version list or of the packed file.
struct VFile {
  std::string name;  // relative to the update folder; may hold "/" for a sub-folder
  int64_t len = 0;
  std::string hash;  // CRC-32 text, see file_hash.h
  int64_t id = 0;
  int64_t offset = -1;  // position inside the packed file; -1 when not packed
};

}  // namespace vesk
