#pragma once
// The login and device settings that the built-in login actions send.
#include <cstdint>
#include <optional>
#include <string>

class GameSetting {
 public:
  static GameSetting& Instance();

  // The key that enciphers the login password: the deployment setting
  // "ClientPasswordKey", whose default is the key every server expects.
  static std::string ClientPasswordKey();
  static constexpr const char* DefaultClientPasswordKey = "w2=5=8pd";

  std::optional<std::string> Pid;
  std::optional<std::string> Password;  // sent only enciphered, never logged
  int32_t MobileType = 1;
  std::string DeviceID = "00-E1-4C-36-F5-C8";
  int32_t ScreenX = 860;
  int32_t ScreenY = 460;
  std::string RetailID = "0000";
  int32_t GameID = 1;
  int32_t ServerID = 1;
  std::string ClientAppVersion = "1.0";
  std::optional<std::string> RoleName;
};
