/*
 * Passes the scripts' calls to one process-wide SDK object, made on first use. Only Init hands
 * over a callback; the later calls rely on the SDK having kept it.
 */
#include "services/anti_addiction_helper.h"

#include "services/desktop_anti_addiction_sdk.h"

namespace SDK {
namespace {

std::shared_ptr<IAntiAddictionSdk>& Sdk() {
  static std::shared_ptr<IAntiAddictionSdk> sdk;
  if (!sdk) sdk = std::make_shared<DesktopAntiAddictionSdk>();
  return sdk;
}

}  // namespace

void AntiAddictionHelper::Init(const std::string& gameId, bool useTimeLimit, bool usePaymentLimit,
                               bool showSwitchAccount, ResultCallback callback) {
  AntiAddictionConfig config{gameId, useTimeLimit, usePaymentLimit, showSwitchAccount};
  Sdk()->Init(
      config,
      [callback](int32_t code, const std::optional<std::string>& description) {
        // A missing and an empty description both become the default text.
        if (callback) callback(code, description && !description->empty() ? *description : std::string("提示"));
      },
      [](const std::string&) {});
}

void AntiAddictionHelper::StartIDCheck(const std::string& userId) { Sdk()->StartIDCheck(userId, false); }

void AntiAddictionHelper::EnterGame() { Sdk()->EnterGame(); }

void AntiAddictionHelper::ExitGame() { Sdk()->ExitGame(); }

void AntiAddictionHelper::UseSdk(std::shared_ptr<IAntiAddictionSdk> sdk) { Sdk() = std::move(sdk); }

}  // namespace SDK
