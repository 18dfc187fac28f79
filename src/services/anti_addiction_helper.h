#pragma once
// SDK.AntiAddictionHelper: the scripts' entry to the play-time limits for
// minors. Every notice of the SDK reaches the script's result callback as
// (code, description), with "提示" when the SDK gave no description.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/delegate.h"
#include "services/anti_addiction_sdk.h"

namespace SDK {

class AntiAddictionHelper {
 public:
  using ResultCallback = engine::Delegate<void(int32_t, std::string)>;

  static void Init(const std::string& gameId, bool useTimeLimit, bool usePaymentLimit, bool showSwitchAccount,
                   ResultCallback callback);
  static void StartIDCheck(const std::string& userId);
  static void EnterGame();
  static void ExitGame();

  // Which SDK answers: the desktop stand-in unless replaced (null restores it).
  static void UseSdk(std::shared_ptr<IAntiAddictionSdk> sdk);
};

}  // namespace SDK
