/*
 * Answers from the running player and the desktop clipboard, falling back to an empty text or
 * landscape when there is no player or clipboard to ask.
 */
#include "services/ios_native_helper.h"

#include "engine/player.h"
#include "services/clipboard.h"

std::string IOSNativeHelper::GetVersionName() {
  engine::Player* player = engine::Player::Current();
  return player ? player->application().version() : std::string();
}

ScreenOrientation IOSNativeHelper::GetScreenOrientation() {
  engine::Player* player = engine::Player::Current();
  // A square screen counts as landscape; 1080 by 1920 is portrait.
  if (!player || player->screenWidth() >= player->screenHeight()) return ScreenOrientation::LandscapeLeft;
  return ScreenOrientation::Portrait;
}

void IOSNativeHelper::Copy(const std::string& text) {
  if (clipboard::Available()) clipboard::SetText(text);
}

std::string IOSNativeHelper::Paste() { return clipboard::Available() ? clipboard::GetText() : std::string(); }
