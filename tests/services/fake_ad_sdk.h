#pragma once
// A scripted advert SDK: records loads and shows; the test delivers the
// notices the real SDK would send, in whatever order a case needs.
#include <memory>
#include <vector>

#include "services/ad_sdk.h"

class FakeAdSdk final : public IRewardAdSdk {
 public:
  struct Ad final : IRewardVideoAd {
    void ShowRewardAd(const AdSceneMap& s, std::shared_ptr<IRewardAdInteractionListener> l) override {
      scenes = s;
      shows.push_back(std::move(l));
    }
    AdSceneMap scenes;
    std::vector<std::shared_ptr<IRewardAdInteractionListener>> shows;
  };
  struct Manager final : IAdManager {
    RewardVideoOption getRewardTTVideoOption() override { return {false, 0.5f}; }
  };

  void init_ad() override { ++inits; }
  IAdManager* GetAdManager() override { return &manager; }
  bool SupportsExpressAd() const override { return true; }
  void LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardAdLoadListener> listener) override {
    slots.push_back(slot);
    loads.push_back(std::move(listener));
  }

  // The load notices of a successful load of `ad`.
  void Loaded(std::shared_ptr<IRewardVideoAd> ad) { loads.back()->OnRewardVideoAdLoad(std::move(ad)); }
  void Cached() { loads.back()->OnRewardVideoCached(); }

  int inits = 0;
  Manager manager;
  std::vector<AdSlot> slots;
  std::vector<std::shared_ptr<IRewardAdLoadListener>> loads;
};
