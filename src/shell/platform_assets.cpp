#include "shell/platform_assets.h"

#include "lua/class_builder.h"

namespace {

std::shared_ptr<vesk::Asset> LoadAudio(const std::string& name, std::string bytes) {
  auto clip = engine::AudioClip::FromBytes(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  if (!clip) return nullptr;
  return std::make_shared<AudioClipAsset>(name, std::move(clip));
}

}  // namespace

void RegisterPlatformAssetLoaders() {
  vesk::AssetLoaders::Register("AudioClip", &LoadAudio);
  vesk::AssetLoaders::Register(".wav", &LoadAudio);
  vesk::AssetLoaders::Register(".ogg", &LoadAudio);
}

void RegisterPlatformAssetClasses(lua::State& s) {
  lua::ClassBuilder<AudioClipAsset>(s, "AudioClipAsset")
      .Property("name", [](AudioClipAsset& a) { return a.name(); })
      .Property("clip", [](AudioClipAsset& a) { return a.clip; });
}
