#pragma once
// The desktop play-time-limit stand-in: no screens, just answers. Each call
// answers with a result code and description taken from the deployment
// settings, in the next dispatch of the main-thread queue (as the SDK answers
// after its screens), or not at all when the code setting is "none":
//   AntiAddictionStandIn.InitCode / .InitDesc           default none
//   AntiAddictionStandIn.IDCheckCode / .IDCheckDesc     default 500, "实名认证通过"
//   AntiAddictionStandIn.EnterGameCode / .EnterGameDesc default none
//   AntiAddictionStandIn.ExitGameCode / .ExitGameDesc   default none
// An empty description is delivered as no description.
#include "services/anti_addiction_sdk.h"

namespace SDK {

class DesktopAntiAddictionSdk final : public IAntiAddictionSdk {
 public:
  static constexpr int32_t kIDCheckPassed = 500;

  void Init(const AntiAddictionConfig& config, AntiAddictionResultHandler onResult,
            AntiAddictionErrorHandler onError) override;
  void StartIDCheck(const std::string& userId, bool isPlatformUser) override;
  void EnterGame() override;
  void ExitGame() override;

 private:
  void Answer(const char* step, const char* defaultCode, const char* defaultDesc);
  AntiAddictionResultHandler onResult_;
};

}  // namespace SDK
