#pragma once
// The desktop advert stand-in. It behaves like the SDK: a load takes a
// moment, reports "loaded", then "cached" a frame later; a show reports the
// show, plays a placeholder advert (for a few seconds in a window, at once
// headless), completes, verifies the reward and closes. Deployment settings
// steer it so every path can be tried:
//   AdStandIn.LoadSeconds   time a load takes (default 1)
//   AdStandIn.ShowSeconds   time the advert plays in a window (default 5)
//   AdStandIn.FailLoad      1: loads fail with code 40000
//   AdStandIn.FailShow      1: shows fail with code 40001
//   AdStandIn.RefuseReward  1: the reward is not verified
// Settings are read at each load and show. Notices arrive on the main
// thread, in routines of the application host.
#include "services/ad_sdk.h"

class DesktopAdSdk final : public IRewardAdSdk {
 public:
  static constexpr int32_t kLoadFailCode = 40000;
  static constexpr int32_t kShowFailCode = 40001;

  void init_ad() override;
  IAdManager* GetAdManager() override { return &manager_; }
  bool SupportsExpressAd() const override { return false; }
  void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardAdLoadListener> listener) override;

 private:
  class Manager final : public IAdManager {
   public:
    RewardVideoOption getRewardTTVideoOption() override { return {}; }
  };
  Manager manager_;
};
