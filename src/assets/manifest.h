#pragma once
// The asset manifest: which bundle holds each asset, each bundle's
// dependencies, and the bundles that hold Lua sources. Stored as one JSON
// text asset whose members follow the field order below.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vesk {

struct AssetRef {
  std::string name;  // file name of the asset
  int32_t bundle = 0;  // index into bundles
  int32_t dir = 0;     // index into dirs
};

struct BundleRef {
  std::string name;  // bundle file name
  int32_t id = 0;
  std::vector<int32_t> deps;
  int64_t len = 0;
  std::string hash;
};

struct LuaBundleRef {
  int32_t bundleId = 0;  // index into bundles
  int32_t dirId = 0;     // index into dirs: the source folder the bundle holds
};

struct Manifest {
  std::vector<std::string> activeVariants;
  std::vector<std::string> dirs;
  std::vector<AssetRef> assets;
  std::vector<BundleRef> bundles;
  std::vector<LuaBundleRef> luaBundles;

  std::string ToJson() const;
  // Null (with `error`) for text that is not a manifest.
  static std::shared_ptr<Manifest> FromJson(const std::string& text, std::string* error);
};

}  // namespace vesk
