/*
 * Turns raw bundle entries into audio and font assets, and serves bundled scenes to the engine's
 * scene manager. RegisterPlatformAssetLoaders hooks the loaders in by type name and by file
 * extension, so one function answers for both; each gives null for bytes it cannot read. The Lua
 * registration then lets scripts reach the clip or font inside the asset.
 */
#include "shell/platform_assets.h"

#include <algorithm>

#include "assets/assets.h"
#include "engine/platform_components.h"
#include "engine/scenes/scene_manager.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"

namespace {

std::shared_ptr<vesk::Asset> LoadAudio(const std::string& name, std::string bytes) {
  auto clip = engine::AudioClip::FromBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!clip) return nullptr;
  return std::make_shared<AudioClipAsset>(name, std::move(clip));
}

// Bytes that are no font give no asset, so the request reports it.
std::shared_ptr<vesk::Asset> LoadFont(const std::string& name, std::string bytes) {
  auto font = engine::Font::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), name);
  // A font object may exist and still be unusable, so both cases are tested.
  if (!font || !font->valid()) return nullptr;
  return std::make_shared<FontAsset>(name, std::move(font));
}

// A scene asset of the manifest's bundles, read at once.
std::shared_ptr<engine::NodeTemplate> BundleScene(const std::string& name, std::string& error) {
  const std::vector<std::string> paths = vesk::Assets::GetAllAssetPaths();
  // Checked first so that an unknown name gets its own message, apart from a scene that is listed
  // but cannot be read.
  if (std::find(paths.begin(), paths.end(), name) == paths.end()) {
    error = "not in any loaded bundle";
    return nullptr;
  }
  auto request = vesk::Assets::LoadAsset(name, vesk::kSceneType);
  // A borrowed pointer into the request's asset, so the parsing must be done before the request is
  // unloaded below.
  const auto* scene = request ? dynamic_cast<const vesk::SceneAsset*>(request->asset.get()) : nullptr;
  std::shared_ptr<engine::NodeTemplate> t = scene ? engine::NodeTemplate::Parse(scene->bytes(), name) : nullptr;
  if (!t) error = "its bundle holds no readable scene '" + name + "'" + (request ? " (" + request->error + ")" : "");
  // Reached on success and failure alike; the parsed template is held by its own pointer.
  vesk::Assets::UnloadAsset(request);
  return t;
}

}  // namespace

void RegisterPlatformAssetLoaders() {
  // Comes before the scene source is set, so the component types are known by the time a bundled
  // scene is parsed.
  engine::RegisterPlatformComponentTypes();  // what scene and prefab templates in the bundles hold
  engine::SceneManager::SetBundleSource(&BundleScene);
  vesk::AssetLoaders::Register("AudioClip", &LoadAudio);
  vesk::AssetLoaders::Register(".wav", &LoadAudio);
  vesk::AssetLoaders::Register(".ogg", &LoadAudio);
  vesk::AssetLoaders::Register("Font", &LoadFont);
  for (const char* extension : {".ttf", ".otf", ".ttc"}) vesk::AssetLoaders::Register(extension, &LoadFont);
}

void RegisterPlatformAssetClasses(lua::State& s) {
  lua::ClassBuilder<AudioClipAsset>(s, "AudioClipAsset")
      .Property("name", [](AudioClipAsset& a) { return a.name(); })
      .Property("clip", [](AudioClipAsset& a) { return a.clip; });
  lua::ClassBuilder<FontAsset>(s, "FontAsset")
      .Property("name", [](FontAsset& a) { return a.name(); })
      .Property("font", [](FontAsset& a) { return a.font; });
}
