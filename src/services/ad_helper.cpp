/*
 * Takes a rewarded advert from request to result, with one shared State behind the static methods.
 * InitSDK builds the listeners and must come before LoadAndPlayRewardAd, which stores the callback
 * and asks the SDK to load. The SDK's notices fill in the advert and the loaded flag, and TryPlay
 * shows it once both are there and a request is waiting. Report then passes the outcome to the
 * callback.
 */
#include "services/ad_helper.h"

#include "services/ad_listeners.h"
#include "services/desktop_ad_sdk.h"
#include "util/log_utils.h"

namespace {

// Main thread only, like the SDK's notices.
struct State {
  AdHelper::ResultCallback callback;
  bool loaded = false;
  bool autoPlay = false;
  AdSceneMap sceneMap;
  std::shared_ptr<RewardAdInteractionListener> interactionListener;
  std::shared_ptr<RewardAdLoadListener> loadListener;
  std::shared_ptr<IRewardVideoAd> ad;  // the advert of the last "loaded" notice
  std::shared_ptr<IRewardAdSdk> sdk;
  IAdManager* adManager = nullptr;
};

State& S() {
  static State state;
  return state;
}

IRewardAdSdk& Sdk() {
  // The desktop SDK is created only if UseSdk has not set another one by the first use.
  if (!S().sdk) S().sdk = std::make_shared<DesktopAdSdk>();
  return *S().sdk;
}

IAdManager& AdManager() {
  if (!S().adManager) S().adManager = Sdk().GetAdManager();
  return *S().adManager;
}

void TryPlay() {
  State& s = S();
  if (!s.autoPlay || !s.loaded || !s.ad) return;
  // Cleared before showing: a result delivered during the show may start the
  // next request, whose flags must survive.
  s.autoPlay = false;
  s.loaded = false;
  // The local copy keeps the advert alive if a notice during the show replaces the stored one.
  std::shared_ptr<IRewardVideoAd> ad = s.ad;
  ad->ShowRewardAd(s.sceneMap, s.interactionListener);
}

void Report(bool rewarded, const std::string& text) {
  // The callback leaves the slot before it runs, so each request reports at most once, and a
  // callback that starts a new request does not have its successor wiped.
  AdHelper::ResultCallback callback = std::move(S().callback);
  S().callback = nullptr;
  if (callback) callback(rewarded, text);
}

}  // namespace

void AdHelper::CreateSDK() { Sdk().init_ad(); }

void AdHelper::InitSDK(const std::string&, const std::string&, bool, DoneCallback done) {
  State& s = S();
  s.sceneMap = {{kAdSceneTypeKey, 10}};
  s.interactionListener = std::make_shared<RewardAdInteractionListener>();
  // These two notices only log; the result comes through OnRewardVerify or OnRewardAdLoadError.
  s.interactionListener->onVideoComplete = [] { LogUtils::Log("OnVideoComplete"); };
  s.interactionListener->onAdClose = [] { LogUtils::Log("OnAdClose"); };
  s.interactionListener->onRewardVerify = &AdHelper::OnRewardVerify;
  s.loadListener = std::make_shared<RewardAdLoadListener>();
  s.loadListener->onError = &AdHelper::OnRewardAdLoadError;
  s.loadListener->onLoaded = [](std::shared_ptr<IRewardVideoAd> ad) {
    S().ad = std::move(ad);
    TryPlay();
  };
  s.loadListener->onCached = [] {
    S().loaded = true;
    TryPlay();
  };
  if (done) done();
}

void AdHelper::LoadAndPlayRewardAd(const std::string& slotId, const std::string& userId, ResultCallback callback) {
  State& s = S();
  // Replaces a callback that is still waiting, which is then never called.
  s.callback = std::move(callback);
  s.autoPlay = true;
  // The load listener exists only after InitSDK, so it serves as the check. The failure is
  // reported before this method returns.
  if (!s.loadListener) {
    LogUtils::LogError("LoadAndPlayRewardAd before AdHelper.InitSDK");
    return Report(false, "AdHelper.InitSDK has not been called");
  }
  // An advert that is ready is shown without a new load, and slotId and userId are not used.
  if (s.loaded && s.ad) return TryPlay();
  AdSlot slot;
  slot.codeId = slotId;
  slot.imageAcceptedWidth = 1080;
  slot.imageAcceptedHeight = 1920;
  slot.rewardName = "金币";
  slot.rewardAmount = 1;
  slot.userID = userId;
  slot.mediaExtra = "media_extra";
  slot.expressAd = Sdk().SupportsExpressAd();
  slot.videoOption = AdManager().getRewardTTVideoOption();
  // The callback and autoPlay are already set, so a notice that arrives during this call finds
  // them.
  Sdk().LoadRewardVideoAd(slot, s.loadListener);
}

void AdHelper::OnRewardVerify(bool verified, int32_t code, const std::string& text) {
  LogUtils::Log("OnRewardVerify:{0},arg2:{1},arg3:{2}", verified, code, text);
  Report(verified, text);
}

void AdHelper::OnRewardAdLoadError(int32_t code, const std::string& message) {
  LogUtils::Log("OnRewardAdLoadError");
  Report(false, message);
}

// Drops what belonged to the previous SDK, including a waiting callback, which is not called. The
// listeners stay, so InitSDK need not run again. Passing null makes Sdk() create the desktop SDK
// on next use.
void AdHelper::UseSdk(std::shared_ptr<IRewardAdSdk> sdk) {
  State& s = S();
  s.sdk = std::move(sdk);
  s.adManager = nullptr;
  s.ad = nullptr;
  s.loaded = false;
  s.autoPlay = false;
  s.callback = nullptr;
}
