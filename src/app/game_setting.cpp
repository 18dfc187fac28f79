/*
 * Holds the one shared settings object, built on first use, and looks up the password key.
 */
#include "app/game_setting.h"

#include "app/app_settings.h"

GameSetting& GameSetting::Instance() {
  static GameSetting instance;
  return instance;
}

std::string GameSetting::ClientPasswordKey() { return AppSettings::Get("ClientPasswordKey", DefaultClientPasswordKey); }
