// Version lists and packed-file tables arrive from the network and from disk.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/packed_file.h"
#include "assets/versions.h"

namespace {
// The readers take a path: each input goes through one scratch file, removed at exit.
struct Scratch {
  std::string path = "/tmp/fuzz_assets_versions." + std::to_string(getpid());
  ~Scratch() { std::remove(path.c_str()); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Scratch scratch;
  const std::string& path = scratch.path;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  int32_t version = 0;
  std::vector<vesk::VFile> files;
  std::string error;
  if (vesk::Versions::ReadVersions(path, &version, &files, &error) && files.size() > static_cast<size_t>(size)) __builtin_trap();
  vesk::PackedFile packed;
  if (packed.Load(path, &error))
    for (const vesk::VFile& e : packed.files())
      if (e.offset < 0 || e.offset + e.len > static_cast<int64_t>(size)) __builtin_trap();
  return 0;
}
