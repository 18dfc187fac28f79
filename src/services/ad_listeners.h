#pragma once
// The program's own listener objects that turn the advert SDK's notices into
// calls on AdHelper. Each holds optional callbacks; an unset one drops the
// notice. Every interaction notice is logged first.
#include <cstdint>
#include <functional>
#include <string>

#include "services/ad_sdk.h"

class RewardAdInteractionListener final : public IRewardAdInteractionListener {
 public:
  std::function<void()> onAdShow;
  std::function<void()> onAdVideoBarClick;
  std::function<void()> onVideoComplete;
  std::function<void()> onAdClose;
  std::function<void()> onVideoError;
  std::function<void(bool verified, int32_t code, const std::string& text)> onRewardVerify;

  void OnAdShow() override;
  void OnAdVideoBarClick() override;
  void OnAdClose() override;
  void OnVideoComplete() override;
  void OnVideoError() override;
  void OnRewardVerify(bool verified) override;
  void OnRewardVerifyFail() override;
  void OnAdShowFail(int32_t code, const std::string& message) override;
  void OnRenderFail(int32_t code, const std::string& message) override;
  void OnSkippedVideo() override;
  void OnWaterfallRewardFail() override;
};

class RewardAdLoadListener final : public IRewardAdLoadListener {
 public:
  std::function<void(int32_t code, const std::string& message)> onError;
  std::function<void(std::shared_ptr<IRewardVideoAd> ad)> onLoaded;
  std::function<void()> onCached;

  void OnError(int32_t code, const std::string& message) override;
  void OnRewardVideoAdLoad(std::shared_ptr<IRewardVideoAd> ad) override;
  void OnRewardVideoCached() override;
};
