#pragma once
// The asset system: finds the bundle that holds an asset path, loads it and
// its dependencies from the update folder or the packaged assets, and keeps
// every request alive by reference count until its users release it.
//
// One scene object carries the component (it steps asynchronous requests and
// unloads released ones each frame); the state is shared.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_request.h"
#include "assets/bundle_request.h"
#include "assets/manifest.h"
#include "assets/manifest_request.h"
#include "assets/scene_asset_request.h"
#include "engine/component.h"

namespace vesk {

class Assets : public engine::Behaviour {
 public:
  static constexpr const char* ManifestAsset = "Assets/Manifest.asset";
  static constexpr const char* Extension = ".kelpad";

  // Loads bundles from files; false completes the manifest at once and
  // leaves assets to `loadDelegate`.
  static bool runtimeMode;
  static std::string basePath;    // packaged assets folder + "/"
  static std::string updatePath;  // the update folder, ends with "/"
  using LoadDelegate = std::function<std::shared_ptr<Asset>(const std::string& path, const std::string& type)>;
  static LoadDelegate loadDelegate;

  static std::shared_ptr<ManifestRequest> Initialize();
  static void AddSearchPath(const std::string& path);
  static std::vector<std::string> GetAllAssetPaths();
  static std::shared_ptr<AssetRequest> LoadAsset(const std::string& path, const std::string& type);
  static std::shared_ptr<AssetRequest> LoadAssetAsync(const std::string& path, const std::string& type);
  static void UnloadAsset(const std::shared_ptr<AssetRequest>& request);
  static std::shared_ptr<SceneAssetRequest> LoadSceneAsync(const std::string& path, bool additive);
  static void UnloadScene(const std::shared_ptr<SceneAssetRequest>& request);
  static std::shared_ptr<BundleRequest> LoadBundle(const std::string& assetBundleName);
  static std::shared_ptr<BundleRequest> LoadBundleAsync(const std::string& assetBundleName);
  static void UnloadBundle(const std::shared_ptr<BundleRequest>& request);
  // The update folder when it holds the bundle (loose or inside its packed
  // file), else the packaged folder: updated content wins over the package.
  static std::string GetDataPath(const std::string& bundleName);
  // Whether the update folder's packed file lists the bundle.
  static bool PackedFileHolds(const std::string& bundleName);
  static std::vector<std::string> GetAllDependencies(const std::string& bundleName);
  static std::shared_ptr<Manifest> GetManifest();
  // Forgets search paths, variants and the lookup tables; requests stay.
  static void Clear();

  // "manifest.kelpad": the manifest asset's file name with the extension
  // replaced, in lower case.
  static std::string ManifestBundleName();
  // The update folder's packed file, where bundles missing on disk are found.
  static std::string PackedFilePath();
  // Hands a request whose count dropped to zero to the next update.
  static void AddToUnusedAsset(std::shared_ptr<Reference> request);
  static void OnManifestLoaded(std::shared_ptr<Manifest> manifest);
  // The live component, or null.
  static Assets* instance();

  const char* TypeName() const override { return "vesk.Assets"; }
  void Update() override;
  // The application ends: every request is unloaded and the state reset.
  void OnDestroy() override;

 private:
  static Assets* EnsureInstance();
};

}  // namespace vesk
