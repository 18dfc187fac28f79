/*
 * Serves assets, scenes and bundles by path from one shared State, whose lookups OnManifestLoaded
 * fills. Asset and bundle requests are cached by key and counted: each successful load call
 * retains the request once, and the matching unload call releases it. Asynchronous requests wait
 * in the loading list, which Update steps once per frame; Update also unloads requests queued as
 * unused and drops them from the caches. Initialize comes first, since it sets the default folders
 * and starts the manifest request that path lookups depend on.
 */
#include "assets/assets.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "assets/bundle_asset_request.h"
#include "assets/file_hash.h"
#include "assets/versions.h"
#include "assets/web_asset_request.h"
#include "engine/player.h"
#include "util/log_utils.h"

namespace vesk {

namespace fs = std::filesystem;

bool Assets::runtimeMode = true;
std::string Assets::basePath;
std::string Assets::updatePath;
Assets::LoadDelegate Assets::loadDelegate;

namespace {

struct State {
  engine::Handle<Assets> instance;
  std::vector<std::string> searchPaths;
  std::vector<std::string> activeVariants;
  std::map<std::string, std::string> assetToBundle;
  std::map<std::string, std::vector<std::string>> bundleToDependencies;
  std::shared_ptr<Manifest> manifest;
  std::map<std::string, std::shared_ptr<AssetRequest>> assets;    // by asset path
  std::map<std::string, std::shared_ptr<BundleRequest>> bundles;  // by bundle name
  std::vector<std::shared_ptr<AssetRequest>> loading;             // stepped each frame
  std::vector<std::shared_ptr<Reference>> unused;
};

State& S() {
  static State s;
  return s;
}

std::string Separator() { return std::string(1, static_cast<char>(fs::path::preferred_separator)); }

// The manifest's path for `path`, trying the search folders for short names.
std::string ResolvePath(const std::string& path) {
  // A path the manifest knows is taken as it is; otherwise the first search folder that yields a
  // known path wins, so the order of AddSearchPath calls matters. With folder "ui", "a.png" is
  // tried as "ui/a.png". An unknown path is returned unchanged and may still be a web address or
  // go to the load delegate.
  if (S().assetToBundle.count(path)) return path;
  for (const std::string& folder : S().searchPaths) {
    std::string candidate = folder + "/" + path;
    if (S().assetToBundle.count(candidate)) return candidate;
  }
  return path;
}

template <class Map>
void Forget(Map& map, const AssetRequest* request) {
  // Removes by identity, not by key, and returns at the first hit because the erase invalidates
  // the iterator.
  for (auto it = map.begin(); it != map.end(); ++it)
    if (it->second.get() == request) {
      map.erase(it);
      return;
    }
}

void StartLoad(const std::shared_ptr<AssetRequest>& request, bool async) {
  // Only asynchronous requests join the loading list; LoadImmediate finishes before it returns,
  // which leaves nothing to step.
  if (async) {
    request->Load();
    S().loading.push_back(request);
  } else {
    request->LoadImmediate();
  }
}

std::shared_ptr<AssetRequest> Request(const std::string& rawPath, const std::string& type, bool async) {
  if (rawPath.empty()) {
    LogUtils::LogError("invalid path");
    return nullptr;
  }
  std::string path = ResolvePath(rawPath);
  if (auto it = S().assets.find(path); it != S().assets.end()) {
    auto request = it->second;
    request->Retain();
    if (request->isDone() && !request->error.empty() && request->assetType != type) {
      // A request that failed for its type (a misspelt type string) must not
      // also fail the corrected request: load it again as the type asked now.
      request->Unload();
      request->error.clear();
      request->assetType = type;
      // Unload leaves a state that counts as done; without this reset the new load would look
      // finished from the start.
      request->loadState = LoadState::Init;
      StartLoad(request, async);
      return request;
    }
    // A synchronous caller joining a running load needs the result now, so the load is finished
    // here.
    if (!async && !request->isDone()) request->LoadImmediate();
    return request;
  }
  std::shared_ptr<AssetRequest> request;
  if (auto it = S().assetToBundle.find(path); it != S().assetToBundle.end()) {
    if (async)
      request = std::make_shared<BundleAssetAsyncRequest>(it->second);
    else
      request = std::make_shared<BundleAssetRequest>(it->second);
  } else if (WebAssetRequest::IsWebAddress(path)) {
    request = std::make_shared<WebAssetRequest>();
  } else {
    request = std::make_shared<AssetRequest>();
  }
  request->name = path;
  request->assetType = type;
  // Cached and retained before loading starts, so a completion callback that asks for the same
  // path gets this request instead of starting another.
  S().assets[path] = request;
  request->Retain();
  StartLoad(request, async);
  return request;
}

std::shared_ptr<BundleRequest> Bundle(const std::string& name, bool async) {
  if (name.empty()) {
    LogUtils::LogError("assetBundleName == null");
    return nullptr;
  }
  if (auto it = S().bundles.find(name); it != S().bundles.end()) {
    auto request = it->second;
    request->Retain();
    if (!async && !request->isDone()) request->LoadImmediate();
    return request;
  }
  std::shared_ptr<BundleRequest> request;
  if (async)
    request = std::make_shared<BundleRequestAsync>();
  else
    request = std::make_shared<BundleRequest>();
  request->name = Assets::GetDataPath(name) + name;
  request->assetBundleName = name;
  S().bundles[name] = request;
  request->Retain();
  request->Load();
  if (async) S().loading.push_back(request);
  return request;
}

}  // namespace

Assets* Assets::instance() { return S().instance.Get(); }

Assets* Assets::EnsureInstance() {
  // Reuses the living instance; without a current player the result is null. The new node outlives
  // scene changes, so pending loads keep being stepped.
  if (Assets* a = S().instance.Get()) return a;
  if (!engine::Player::Current()) return nullptr;
  engine::Node* node = engine::Node::Create("Assets");
  node->DontDestroyOnLoad();
  S().instance = node->AddComponent<Assets>();
  return S().instance.Get();
}

std::shared_ptr<ManifestRequest> Assets::Initialize() {
  EnsureInstance();
  // Folders set beforehand are kept. The defaults end in a separator because file names are
  // appended to them directly.
  if (basePath.empty())
    if (auto* player = engine::Player::Current()) basePath = player->application().streamingAssetsPath() + Separator();
  if (updatePath.empty())
    if (auto* player = engine::Player::Current()) updatePath = player->application().persistentDataPath() + Separator();
  auto request = std::make_shared<ManifestRequest>();
  request->name = ManifestAsset;
  request->Retain();
  request->Load();
  if (!request->isDone()) S().loading.push_back(request);
  return request;
}

std::string Assets::ManifestBundleName() {
  std::string name(FileNamePart(ManifestAsset));
  name = name.substr(0, name.rfind(".asset")) + Extension;
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

std::string Assets::PackedFilePath() { return updatePath.empty() ? std::string() : updatePath + Versions::Dataname; }

void Assets::AddSearchPath(const std::string& path) {
  if (std::find(S().searchPaths.begin(), S().searchPaths.end(), path) == S().searchPaths.end()) S().searchPaths.push_back(path);
}

std::vector<std::string> Assets::GetAllAssetPaths() {
  std::vector<std::string> paths;
  for (const auto& [path, bundle] : S().assetToBundle) paths.push_back(path);
  return paths;
}

std::shared_ptr<AssetRequest> Assets::LoadAsset(const std::string& path, const std::string& type) { return Request(path, type, false); }

std::shared_ptr<AssetRequest> Assets::LoadAssetAsync(const std::string& path, const std::string& type) {
  // The instance's Update steps the request; without it an asynchronous load that needs several
  // frames would not advance.
  EnsureInstance();
  return Request(path, type, true);
}

void Assets::UnloadAsset(const std::shared_ptr<AssetRequest>& request) {
  // Gives back one reference only; the unload itself happens in Update, and just if the request is
  // still unused then.
  if (request) request->Release();
}

std::shared_ptr<SceneAssetRequest> Assets::LoadSceneAsync(const std::string& rawPath, bool additive) {
  if (rawPath.empty()) {
    LogUtils::LogError("invalid path");
    return nullptr;
  }
  EnsureInstance();
  std::string path = ResolvePath(rawPath);
  auto it = S().assetToBundle.find(path);
  // Scene requests are not cached: each call makes its own. A path missing from the manifest gives
  // an empty bundle name.
  auto request = std::make_shared<SceneAssetRequest>(it == S().assetToBundle.end() ? std::string() : it->second,
                                                     additive ? LoadSceneMode::Additive : LoadSceneMode::Single);
  request->name = path;
  request->Retain();
  request->Load();
  S().loading.push_back(request);
  return request;
}

void Assets::UnloadScene(const std::shared_ptr<SceneAssetRequest>& request) {
  if (request) request->Release();
}

std::shared_ptr<BundleRequest> Assets::LoadBundle(const std::string& name) { return Bundle(name, false); }

std::shared_ptr<BundleRequest> Assets::LoadBundleAsync(const std::string& name) {
  EnsureInstance();
  return Bundle(name, true);
}

void Assets::UnloadBundle(const std::shared_ptr<BundleRequest>& request) {
  if (request) request->Release();
}

std::string Assets::GetDataPath(const std::string& bundleName) {
  std::error_code ec;
  // A bundle in the update folder, loose or inside the packed file, takes precedence over the base
  // folder.
  if (!updatePath.empty() && (fs::exists(updatePath + bundleName, ec) || PackedFileHolds(bundleName))) return updatePath;
  return basePath;
}

bool Assets::PackedFileHolds(const std::string& bundleName) {
  const std::string packed = PackedFilePath();
  if (packed.empty()) return false;
  // The updater leaves the packed file's table loaded; it is read here only when it was not.
  if (Versions::disk().path() != packed && !Versions::LoadDisk(packed)) return false;
  return Versions::disk().Find(bundleName) != nullptr;
}

std::vector<std::string> Assets::GetAllDependencies(const std::string& bundleName) {
  auto it = S().bundleToDependencies.find(bundleName);
  return it == S().bundleToDependencies.end() ? std::vector<std::string>{} : it->second;
}

std::shared_ptr<Manifest> Assets::GetManifest() { return S().manifest; }

void Assets::Clear() {
  // Empties the search paths and manifest lookups but leaves cached requests and the stored
  // manifest alone.
  S().searchPaths.clear();
  S().activeVariants.clear();
  S().assetToBundle.clear();
  S().bundleToDependencies.clear();
}

void Assets::OnManifestLoaded(std::shared_ptr<Manifest> manifest) {
  State& s = S();
  s.activeVariants.insert(s.activeVariants.end(), manifest->activeVariants.begin(), manifest->activeVariants.end());
  for (const BundleRef& b : manifest->bundles) {
    std::vector<std::string> deps;
    // Indexes outside the bundle list are dropped: with 3 bundles, deps {2, 5} keeps just the
    // third bundle's name.
    for (int32_t d : b.deps)
      if (d >= 0 && static_cast<size_t>(d) < manifest->bundles.size()) deps.push_back(manifest->bundles[d].name);
    s.bundleToDependencies[b.name] = std::move(deps);
  }
  for (const AssetRef& a : manifest->assets) {
    std::string dir = a.dir >= 0 && static_cast<size_t>(a.dir) < manifest->dirs.size() ? manifest->dirs[a.dir] : std::string();
    std::string path = util::Fmt("{0}/{1}", dir, a.name);
    if (a.bundle >= 0 && static_cast<size_t>(a.bundle) < manifest->bundles.size())
      s.assetToBundle[path] = manifest->bundles[a.bundle].name;
    else
      LogUtils::LogError("{0} bundle {1} not exist.", path, a.bundle);
  }
  // Moved last, because the loops above still read from it.
  s.manifest = std::move(manifest);
}

void Assets::AddToUnusedAsset(std::shared_ptr<Reference> request) {
  // Listed once, however often it is queued between two passes.
  if (std::find(S().unused.begin(), S().unused.end(), request) == S().unused.end()) S().unused.push_back(std::move(request));
}

void Assets::Update() {
  State& s = S();
  // Requests added while stepping are stepped from the next frame on.
  auto loading = s.loading;
  for (auto& request : loading)
    if (!request->Update()) std::erase(s.loading, request);
  // Unloading a request releases the bundles it holds; those go in the same pass.
  while (!s.unused.empty()) {
    // Taken as a batch because Unload may queue more requests into s.unused while this one is
    // walked; the outer loop then handles those.
    auto batch = std::move(s.unused);
    s.unused.clear();
    for (auto& ref : batch) {
      // A queued request may have been retained again since; it then stays loaded.
      if (!ref->IsUnused()) continue;
      auto request = std::dynamic_pointer_cast<AssetRequest>(ref);
      if (!request) continue;
      request->Unload();
      std::erase(s.loading, request);
      // The request may be in one cache or, like a scene, in neither, and Forget does nothing
      // without a match. The local pointer keeps the request alive while the lists let go of it.
      Forget(s.assets, request.get());
      Forget(s.bundles, request.get());
    }
  }
}

void Assets::OnDestroy() {
  // Ignores a component that is not the current instance, so it cannot wipe state that belongs to
  // another.
  if (S().instance.Get() != this) return;
  State& s = S();
  // Unloaded whatever their reference counts, and before State is replaced, since that drops the
  // maps' ownership.
  for (auto& [path, request] : s.assets) request->Unload();
  for (auto& [name, request] : s.bundles) request->Unload();
  s = State{};
  runtimeMode = true;
  basePath.clear();
  updatePath.clear();
  loadDelegate = nullptr;
}

}  // namespace vesk
