// The manifest is read from a downloaded bundle.
#include <cstdint>
#include <string>

#include "assets/manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto manifest = vesk::Manifest::FromJson(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (manifest) {
    // What was read writes back to text that reads the same.
    auto again = vesk::Manifest::FromJson(manifest->ToJson(), &error);
    if (!again || again->ToJson() != manifest->ToJson()) __builtin_trap();
  }
  return 0;
}
