#pragma once
// The emoticons of chat bubbles come from the sprite-animation table that
// the HUD art build writes beside the atlas catalogue. HUDSystem::Init reads
// it into UISpriteGifManager; a missing or damaged table is logged with its
// path and leaves the bubbles without animations (the rest of the HUD works).
#include <string>

namespace hud_emoticons {

inline constexpr const char* kTablePath = "Assets/ArtAssets/HudAssets/Texture/Atlas/sprite_anim.bytes";

// Reads the table at `path` through the asset system into the animation
// manager. False when the table is missing (a warning) or does not read
// back whole (an error), both naming the path; the manager then keeps what
// it had.
bool LoadTable(const std::string& path = kTablePath);

}  // namespace hud_emoticons
