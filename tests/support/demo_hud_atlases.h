#pragma once
// The demo's HUD atlases packed by bcpack's atlas build, once per test
// program, for suites that draw real sprites (they compile
// apps/bcpack/atlas_pack.cpp and the render tests' fixture).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bcpack/atlas_pack.h"
#include "render_fixture.h"

namespace testing_support {

// Where a packed atlas file lies: the atlas manager's asset folder maps onto it.
inline constexpr const char* kHudAtlasAssetFolder = "Assets/ArtAssets/HudAssets/Texture/Atlas/";

inline const std::filesystem::path& PackedDemoHudAtlases() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path out = std::filesystem::temp_directory_path() / ("bc-hud-atlas-" + std::to_string(::getpid()));
    std::string error;
    bcpack::AtlasPackResult result;
    if (!bcpack::PackAtlases(rendertest::SourcePath("demo/content/HudAtlas"), out, &result, &error))
      ADD_FAILURE() << "packing the demo's HUD atlases: " << error;
    return out;
  }();
  return dir;
}

}  // namespace testing_support
