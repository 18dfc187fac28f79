#pragma once
// The rewarded-video advert SDK (with mediation) as AdHelper drives it. On a
// phone the SDK's own classes sit behind this; on the desktop, DesktopAdSdk.
// The SDK delivers its notices on the main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

// The SDK's video options, from its ad manager.
struct RewardVideoOption {
  bool mutedIfCan = true;
  float volume = 0;
};

// What one rewarded-advert request asks for.
struct AdSlot {
  std::string codeId;
  int imageAcceptedWidth = 0;
  int imageAcceptedHeight = 0;
  std::string rewardName;
  int rewardAmount = 0;
  std::string userID;
  std::string mediaExtra;
  bool expressAd = false;
  RewardVideoOption videoOption;
};

// Show options: the SDK's scene-type key → scene type.
using AdSceneMap = std::map<std::string, int>;
inline constexpr const char* kAdSceneTypeKey = "ritSceneType";

class IRewardAdInteractionListener {
 public:
  virtual ~IRewardAdInteractionListener() = default;
  virtual void OnAdShow() = 0;
  virtual void OnAdVideoBarClick() = 0;
  virtual void OnAdClose() = 0;
  virtual void OnVideoComplete() = 0;
  virtual void OnVideoError() = 0;
  virtual void OnRewardVerify(bool verified) = 0;
  virtual void OnRewardVerifyFail() = 0;
  virtual void OnAdShowFail(int32_t code, const std::string& message) = 0;
  virtual void OnRenderFail(int32_t code, const std::string& message) = 0;
  virtual void OnSkippedVideo() = 0;
  virtual void OnWaterfallRewardFail() = 0;
};

// A loaded advert.
class IRewardVideoAd {
 public:
  virtual ~IRewardVideoAd() = default;
  virtual void ShowRewardAd(const AdSceneMap& scenes, std::shared_ptr<IRewardAdInteractionListener> listener) = 0;
};

class IRewardAdLoadListener {
 public:
  virtual ~IRewardAdLoadListener() = default;
  virtual void OnError(int32_t code, const std::string& message) = 0;
  virtual void OnRewardVideoAdLoad(std::shared_ptr<IRewardVideoAd> ad) = 0;
  virtual void OnRewardVideoCached() = 0;
};

class IAdManager {
 public:
  virtual ~IAdManager() = default;
  virtual RewardVideoOption getRewardTTVideoOption() = 0;
};

class IRewardAdSdk {
 public:
  virtual ~IRewardAdSdk() = default;
  // The SDK's application entry: its initialisation at application start.
  virtual void init_ad() = 0;
  virtual IAdManager* GetAdManager() = 0;
  virtual bool SupportsExpressAd() const = 0;
  virtual void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardAdLoadListener> listener) = 0;
};
