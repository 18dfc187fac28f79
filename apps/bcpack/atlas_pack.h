#pragma once
// The HUD art build: every folder of PNG sprites under the source's HudAtlas/
// becomes one atlas page (and, when asked, an alpha page), and all of them
// are listed in the atlas catalogue "assets_all.bytes"; an optional
// HudAtlas/animations.txt becomes the sprite-animation table. See
// docs/formats.md, "Atlas catalogue and sprite animations".
#include <filesystem>
#include <string>
#include <vector>

namespace bcpack {

inline constexpr const char* kAtlasSourceFolder = "HudAtlas";
// Where the pages and the catalogue go, relative to Assets/.
inline constexpr const char* kAtlasOutputFolder = "ArtAssets/HudAssets/Texture/Atlas";
inline constexpr const char* kAtlasCatalogueFile = "assets_all.bytes";
inline constexpr const char* kSpriteAnimationFile = "sprite_anim.bytes";

struct AtlasPackResult {
  std::vector<std::filesystem::path> files;  // written into the output folder, sorted
  size_t atlases = 0;
  size_t sprites = 0;
};

// Packs the atlases found under `atlasSource` into `outDir`. False with a
// message naming the file at fault; the same input gives the same bytes.
bool PackAtlases(const std::filesystem::path& atlasSource, const std::filesystem::path& outDir, AtlasPackResult* result,
                 std::string* error);

}  // namespace bcpack
