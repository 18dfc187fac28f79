#pragma once
// Bundle assets of the platform types (audio clips) and the ports through
// which the engine's scene manager and resources reach the bundles.
#include <memory>

#include "assets/asset.h"
#include "engine/audio/audio_clip.h"
#include "engine/fonts/font.h"

namespace lua {
class State;
}

// A bundle entry read as audio: "AudioClip" assets, and .wav and .ogg entries.
class AudioClipAsset final : public vesk::Asset {
 public:
  AudioClipAsset(std::string name, std::shared_ptr<engine::AudioClip> clip)
      : Asset(std::move(name)), clip(std::move(clip)) {}
  const char* type() const override { return "AudioClip"; }
  std::shared_ptr<engine::AudioClip> clip;
};

// A bundle entry read as a font: "Font" assets, and .ttf, .otf and .ttc entries.
class FontAsset final : public vesk::Asset {
 public:
  FontAsset(std::string name, std::shared_ptr<engine::Font> font) : Asset(std::move(name)), font(std::move(font)) {}
  const char* type() const override { return "Font"; }
  std::shared_ptr<engine::Font> font;
};

// Makes the loaders known to the asset system, and the platform's
// components to the templates the bundles hold (once, at start).
void RegisterPlatformAssetLoaders();
// The script side of the above.
void RegisterPlatformAssetClasses(lua::State& state);
