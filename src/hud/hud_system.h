#pragma once
// HUDSystem: the static facade the game scripts drive the overhead HUD
// through: set up and shut down, create and destroy titles, fill them with
// lines of text, icons and progress bars, move progress bars. It keeps no
// state of its own.
#include <cstdint>
#include <string>

#include "hud/hud_title_attribute.h"

namespace engine {
class Node;
}

class HUDSystem {
 public:
  static void Init(const std::string& settingsPath, const std::string& fontPath);
  static void Dispose();
  static int32_t CreateTitle(engine::Node* node, float offsetY);
  // The main player's title: drawn over every other title, and the one whose
  // distance sets the floating numbers' scale.
  static int32_t CreateMainTitle(engine::Node* node, float offsetY);
  static void DestroyTitle(int32_t titleID);
  static void SwitchTitle(int32_t titleID, bool show);
  static bool PushTextIntoTitle(int32_t titleID, const std::string& text, const HudTitleAttribute& style, bool newLine);
  static bool PushIconIntoTitle(int32_t titleID, const std::string& spriteName, const HudTitleAttribute& style,
                                bool newLine);
  static int32_t PushProgressBarIntoTitle(int32_t titleID, int32_t bgWidth, int32_t bgHeight,
                                          const std::string& bgSprite, int32_t barWidth, int32_t barHeight,
                                          const std::string& barSprite, const HudTitleAttribute& style, bool newLine);
  static bool SetBarProgress(int32_t titleID, int32_t barIndex, float progress);
  // A chat bubble over the node for `showTime` seconds (below 1: the
  // settings' default), replacing the node's current one.
  static void ShowTalk(engine::Node* node, const std::string& text, float offsetY, float showTime, int32_t colourIndex);
  static void AddHudNumber(engine::Node* node, int32_t type, bool hasNumber, int64_t number, bool showHead,
                           bool showPlus, bool showMinus);
  // Note the order of the three flags, unlike AddHudNumber's.
  static void AddHudNumberStr(engine::Node* node, int32_t type, const std::string& text, bool showPlus,
                              bool showMinus, bool showHead);
};
