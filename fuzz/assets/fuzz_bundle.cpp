// Bundles arrive from the content server: a zip opened as a file, or at an
// entry's offset inside the packed file "res". Every listed asset is read.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "assets/asset_bundle.h"
#include "quiet_log.h"

namespace {
struct Scratch {
  std::string path = "/tmp/fuzz_assets_bundle." + std::to_string(getpid());
  ~Scratch() { std::remove(path.c_str()); }
};
}  // namespace

using vesk::AssetBundle;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  static Scratch scratch;
  if (size == 0) return 0;
  {
    std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));
  }
  // The first byte chooses: the file is the bundle, or the packed file that holds "hud.bundle".
  std::shared_ptr<AssetBundle> bundle = (data[0] & 1) ? AssetBundle::LoadFromFile(scratch.path, "")
                                                      : AssetBundle::LoadFromFile("hud.bundle", scratch.path);
  if (!bundle) return 0;
  for (const std::string& name : bundle->GetAllAssetNames()) (void)bundle->LoadAsset(name, "");
  bundle->Unload(true);
  return 0;
}
