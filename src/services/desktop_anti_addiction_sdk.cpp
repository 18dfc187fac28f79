/*
 * Answers each call through the single handler that Init stores, so calls made before Init get no
 * answer. The four entry points differ only in the setting name and defaults they give to Answer,
 * which decides whether, what and when to reply.
 */
#include "services/desktop_anti_addiction_sdk.h"

#include <cstdlib>

#include "app/app_behaviour.h"
#include "app/app_settings.h"
#include "util/log_utils.h"

namespace SDK {

void DesktopAntiAddictionSdk::Init(const AntiAddictionConfig& config, AntiAddictionResultHandler onResult,
                                   AntiAddictionErrorHandler) {
  // Stored before Answer runs, since Answer returns early without a handler.
  onResult_ = std::move(onResult);
  LogUtils::Log("play-time stand-in: game {0}, time limit {1}, payment limit {2}, switch account {3}", config.gameId,
                config.useTimeLimit, config.usePaymentLimit, config.showSwitchAccount);
  Answer("Init", "none", "");
}

void DesktopAntiAddictionSdk::StartIDCheck(const std::string& userId, bool) {
  LogUtils::Log("play-time stand-in: identity check of {0}", userId);
  Answer("IDCheck", "500", "实名认证通过");
}

void DesktopAntiAddictionSdk::EnterGame() { Answer("EnterGame", "none", ""); }

void DesktopAntiAddictionSdk::ExitGame() { Answer("ExitGame", "none", ""); }

void DesktopAntiAddictionSdk::Answer(const char* step, const char* defaultCode, const char* defaultDesc) {
  // For step "IDCheck" the keys read are AntiAddictionStandIn.IDCheckCode and
  // AntiAddictionStandIn.IDCheckDesc.
  const std::string prefix = std::string("AntiAddictionStandIn.") + step;
  std::string codeText = AppSettings::Get(prefix + "Code", defaultCode);
  if (codeText == "none" || !onResult_) return;
  char* end = nullptr;
  long code = std::strtol(codeText.c_str(), &end, 10);
  // The whole text must be a number: "50x" stops at the x, and is logged and not delivered.
  if (codeText.empty() || *end != '\0') {
    LogUtils::LogWarning("play-time stand-in: {0}Code is not a number: {1}", prefix, codeText);
    return;
  }
  std::string desc = AppSettings::Get(prefix + "Desc", defaultDesc);
  std::optional<std::string> description;
  if (!desc.empty()) description = desc;
  // Captures copies, so a queued answer still reaches the handler it was made for if Init replaces
  // onResult_ meanwhile.
  auto deliver = [handler = onResult_, code = static_cast<int32_t>(code), description] { handler(code, description); };
  // Without a host there is no queue, and the handler runs before the caller's method returns.
  if (AppBehaviour* host = AppBehaviour::Instance()) host->QueueAction(deliver);
  else deliver();
}

}  // namespace SDK
