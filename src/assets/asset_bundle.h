#pragma once
// A bundle: a zip file of named assets, opened from a file or from a slice of
// the packed file.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/asset.h"
#include "engine/routine.h"

namespace vesk {

class AssetBundle : public Asset {
 public:
  ~AssetBundle() override;
  const char* type() const override { return "AssetBundle"; }

  // Opens the bundle at `path`; when no file is there, looks its file name up
  // in the packed file `packedPath` (if given) and opens it at the entry's
  // offset. Null when neither holds a readable bundle.
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, const std::string& packedPath);

  // Entry names in the order the bundle lists them.
  const std::vector<std::string>& GetAllAssetNames() const { return names_; }
  // The first listed asset, as any type.
  std::shared_ptr<Asset> mainAsset();
  // The largest entry read, unless the setting "MaxAssetBytes" says otherwise.
  static constexpr uint64_t kDefaultMaxAssetBytes = uint64_t(128) << 20;
  // Finds an entry by its name, else by its file name without folders. An
  // entry above the limit, or claiming more than its compressed bytes can hold, is not read.
  std::shared_ptr<Asset> LoadAsset(std::string_view name, std::string_view type);
  // Closes the bundle; with `unloadAllLoadedObjects` the assets loaded from
  // it are marked unloaded too.
  void Unload(bool unloadAllLoadedObjects);
  bool isUnloaded() const { return !impl_; }

 private:
  struct Impl;
  AssetBundle(std::string name, std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> names_;
  std::vector<std::weak_ptr<Asset>> loaded_;
};

// An asynchronous bundle load: opens the bundle on a worker thread.
class BundleLoadOperation : public engine::AsyncOperation {
 public:
  BundleLoadOperation(std::string path, std::string packedPath);
  ~BundleLoadOperation() override;
  bool isDone() const override;
  // Waits for the load when it is still running; null when it failed.
  std::shared_ptr<AssetBundle> assetBundle();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vesk
