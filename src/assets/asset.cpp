/*
 * Turns a bundle entry's bytes into a typed asset through a process-wide table of loaders, and
 * explains in words why a request came back empty. Lookups, changes and listings share that table
 * under one lock, while the loaders themselves run outside it.
 */
#include "assets/asset.h"

#include <map>
#include <mutex>

#include "assets/asset_bundle.h"
#include "assets/file_hash.h"

namespace vesk {

namespace {
struct Registry {
  std::mutex lock;  // bundles load on worker threads
  std::map<std::string, AssetLoaders::Loader, std::less<>> loaders;
};
// Built on first use, so a loader may be registered during the static initialisation of another
// source file.
Registry& TheRegistry() {
  static Registry r;
  return r;
}

// Only A to Z are lowered: "Icon.PNG" gives ".png". Names such as ".png" or "icon" give an empty
// key.
std::string ExtensionOf(std::string_view name) {
  std::string_view file = FileNamePart(name);
  size_t dot = file.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string ext(file.substr(dot));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}
}  // namespace

void AssetLoaders::Register(const std::string& key, Loader loader) {
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  TheRegistry().loaders[key] = std::move(loader);
}

void AssetLoaders::Unregister(const std::string& key) {
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  TheRegistry().loaders.erase(key);
}

std::shared_ptr<Asset> AssetLoaders::Make(const std::string& name, std::string_view type, std::string bytes) {
  // The loader is copied under the lock and called after its release; the mutex is not recursive,
  // so a loader that used this registry would otherwise deadlock.
  Loader loader;
  {
    std::lock_guard<std::mutex> g(TheRegistry().lock);
    auto& map = TheRegistry().loaders;
    auto it = type.empty() ? map.end() : map.find(type);
    if (it == map.end()) it = map.find(ExtensionOf(name));
    if (it != map.end()) loader = it->second;
  }
  std::shared_ptr<Asset> asset;
  if (loader)
    asset = loader(name, std::move(bytes));
  else if (type == kSceneType)
    asset = std::make_shared<SceneAsset>(name, std::move(bytes));
  else
    asset = std::make_shared<TextAsset>(name, std::move(bytes));
  // A fallback TextAsset is refused here when another type was asked: "Texture2D" with no matching
  // loader yields null, not text.
  if (asset && !type.empty() && type != asset->type()) return nullptr;
  return asset;
}

std::vector<std::string> AssetLoaders::Types() {
  std::vector<std::string> types{kTextAssetType, kSceneType};
  std::lock_guard<std::mutex> g(TheRegistry().lock);
  for (const auto& [key, loader] : TheRegistry().loaders)
    if (!key.empty() && key.front() != '.') types.push_back(key);
  return types;
}

std::string AssetLoaders::WhyNot(AssetBundle& bundle, std::string_view name, std::string_view type) {
  std::string held;
  bool found = false;
  // Compares file names without folders, as LoadAsset does, so a wrong folder alone is not
  // reported as a missing asset.
  for (const std::string& n : bundle.GetAllAssetNames()) {
    found = found || FileNamePart(n) == FileNamePart(name);
    held += (held.empty() ? "" : ", ") + n;
  }
  if (!found) return "its bundle has no asset named " + std::string(name) + " (it holds: " + held + ")";
  std::vector<std::string> types = Types();
  std::string list;
  bool known = type.empty();
  for (const std::string& t : types) {
    known = known || t == type;
    list += (list.empty() ? "" : ", ") + t;
  }
  if (!known) return "\"" + std::string(type) + "\" is not an asset type (the types: " + list + ")";
  return "the asset is not a " + std::string(type) + " or could not be read as one";
}

}  // namespace vesk
