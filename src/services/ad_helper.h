#pragma once
// AdHelper: one rewarded video advert at a time, shown as soon as it is
// cached; the scripts hear (true, "success") after a verified reward and
// (false, the SDK's message) otherwise, at most once per request.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/delegate.h"
#include "services/ad_sdk.h"

class AdHelper {
 public:
  using ResultCallback = engine::Delegate<void(bool, std::string)>;
  using DoneCallback = engine::Delegate<void()>;

  // At application start: the SDK's application entry and its init_ad.
  static void CreateSDK();
  // Builds the show options and both listeners, then calls `done`. The app
  // id, name and debug flag are the SDK's business and unused here.
  static void InitSDK(const std::string& appId, const std::string& appName, bool isDebug, DoneCallback done);
  static bool IsUseGroMore() { return true; }
  static void LoadAndPlayRewardAd(const std::string& slotId, const std::string& userId, ResultCallback callback);

  static void OnRewardVerify(bool verified, int32_t code, const std::string& text);
  static void OnRewardAdLoadError(int32_t code, const std::string& message);

  // Which SDK serves the adverts: the desktop stand-in unless replaced (null
  // restores it). Replacing it forgets any request and cached advert.
  static void UseSdk(std::shared_ptr<IRewardAdSdk> sdk);
};
