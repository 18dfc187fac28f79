/*
 * Folds the advert SDK's notices into fewer outcomes. A reward verdict, a failed verification and
 * a failed show all meet in onRewardVerify as (verified, code, text), and a render failure joins
 * onVideoError. Nothing here remembers what was already reported, so if several of these arrive
 * for one advert, the callback runs for each.
 */
#include "services/ad_listeners.h"

#include "util/log_utils.h"

namespace {
// Invoking an empty std::function throws std::bad_function_call, hence the test.
void Call(const std::function<void()>& fn) {
  if (fn) fn();
}
}  // namespace

void RewardAdInteractionListener::OnAdShow() {
  LogUtils::Log("RewardAd OnAdShow");
  Call(onAdShow);
}

void RewardAdInteractionListener::OnAdVideoBarClick() {
  LogUtils::Log("RewardAd OnAdVideoBarClick");
  Call(onAdVideoBarClick);
}

void RewardAdInteractionListener::OnAdClose() {
  LogUtils::Log("RewardAd OnAdClose");
  Call(onAdClose);
}

void RewardAdInteractionListener::OnVideoComplete() {
  LogUtils::Log("RewardAd OnVideoComplete");
  Call(onVideoComplete);
}

void RewardAdInteractionListener::OnVideoError() {
  LogUtils::Log("RewardAd OnVideoError");
  Call(onVideoError);
}

void RewardAdInteractionListener::OnRewardVerify(bool verified) {
  LogUtils::Log("RewardAd OnRewardVerify verify:{0}", verified);
  // True becomes (true, 0, "success"); false becomes (false, 1, "fail"), the same triple
  // OnRewardVerifyFail sends.
  if (onRewardVerify) onRewardVerify(verified, verified ? 0 : 1, verified ? "success" : "fail");
}

void RewardAdInteractionListener::OnRewardVerifyFail() {
  LogUtils::Log("RewardAd OnRewardVerifyFail");
  if (onRewardVerify) onRewardVerify(false, 1, "fail");
}

void RewardAdInteractionListener::OnAdShowFail(int32_t code, const std::string& message) {
  LogUtils::Log("RewardAd OnAdShowFail code:{0},message:{1}", code, message);
  // Keeps the SDK's own code and message, so the receiver can tell a failed show from a refused
  // reward.
  if (onRewardVerify) onRewardVerify(false, code, message);
}

void RewardAdInteractionListener::OnRenderFail(int32_t code, const std::string& message) {
  LogUtils::Log("RewardAd OnRenderFail code:{0},message:{1}", code, message);
  Call(onVideoError);
}

void RewardAdInteractionListener::OnSkippedVideo() { LogUtils::Log("RewardAd OnSkippedVideo"); }

void RewardAdInteractionListener::OnWaterfallRewardFail() { LogUtils::Log("RewardAd OnWaterfallRewardFail"); }

void RewardAdLoadListener::OnError(int32_t code, const std::string& message) {
  if (onError) onError(code, message);
}

void RewardAdLoadListener::OnRewardVideoAdLoad(std::shared_ptr<IRewardVideoAd> ad) {
  if (onLoaded) onLoaded(std::move(ad));
}

void RewardAdLoadListener::OnRewardVideoCached() {
  if (onCached) onCached();
}
