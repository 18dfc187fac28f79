/*
 * Imitates the advert SDK with two coroutines on the application host. LoadAdvert waits, hands
 * over a StandInAd and then reports it cached; showing that advert starts PlayAdvert, which
 * reports the show through to the close. When no host can run a coroutine, the failure notice is
 * given at once, inside the caller's own call.
 */
#include "services/desktop_ad_sdk.h"

#include <cstdlib>

#include "app/app_behaviour.h"
#include "app/app_settings.h"
#include "engine/player.h"
#include "util/log_utils.h"

namespace {

// The whole text must be a number of zero or more: "1.5" gives 1.5, while "5s", "-1" and an empty
// text give `def`.
float SettingSeconds(const char* key, float def) {
  std::string text = AppSettings::Get(key, "");
  char* end = nullptr;
  float v = std::strtof(text.c_str(), &end);
  return (text.empty() || *end != '\0' || v < 0) ? def : v;
}

bool SettingOn(const char* key) { return AppSettings::GetInt(key, 0) != 0; }

// Parameters are taken by value because the coroutine's frame outlives the call that starts it; a
// reference could dangle after the first co_await.
engine::Routine PlayAdvert(std::shared_ptr<IRewardAdInteractionListener> listener, std::string slot) {
  co_await engine::NextFrame{};
  if (SettingOn("AdStandIn.FailShow")) {
    listener->OnAdShowFail(DesktopAdSdk::kShowFailCode, "advert stand-in: show failed (AdStandIn.FailShow)");
    co_return;
  }
  listener->OnAdShow();
  engine::Player* player = engine::Player::Current();
  if (player && player->hasWindow()) {
    float seconds = SettingSeconds("AdStandIn.ShowSeconds", 5);
    LogUtils::Log("advert stand-in: playing the placeholder advert of {0} for {1} s", slot, seconds);
    co_await engine::WaitSeconds{seconds, true};
  } else {
    LogUtils::Log("advert stand-in: placeholder advert of {0} played (headless)", slot);
  }
  listener->OnVideoComplete();
  // A refused reward still follows a completed video and is still followed by the close.
  listener->OnRewardVerify(!SettingOn("AdStandIn.RefuseReward"));
  listener->OnAdClose();
}

class StandInAd final : public IRewardVideoAd {
 public:
  explicit StandInAd(std::string slot) : slot_(std::move(slot)) {}
  void ShowRewardAd(const AdSceneMap&, std::shared_ptr<IRewardAdInteractionListener> listener) override {
    // The routine gets a copy of `listener`, so it can still be told of the failure below.
    if (!AppBehaviour::StartCorotuneGlobal(PlayAdvert(listener, slot_)))
      listener->OnAdShowFail(DesktopAdSdk::kShowFailCode, "advert stand-in: no application host");
  }

 private:
  std::string slot_;
};

engine::Routine LoadAdvert(std::shared_ptr<IRewardAdLoadListener> listener, std::string slot) {
  co_await engine::WaitSeconds{SettingSeconds("AdStandIn.LoadSeconds", 1), true};
  if (SettingOn("AdStandIn.FailLoad")) {
    listener->OnError(DesktopAdSdk::kLoadFailCode, "advert stand-in: no advert to show (AdStandIn.FailLoad)");
    co_return;
  }
  // The advert is handed over a frame before the cached notice, so a receiver that shows it on
  // "cached" already holds it.
  listener->OnRewardVideoAdLoad(std::make_shared<StandInAd>(slot));
  co_await engine::NextFrame{};
  listener->OnRewardVideoCached();
}

}  // namespace

void DesktopAdSdk::init_ad() { LogUtils::Log("advert stand-in: SDK ready"); }

void DesktopAdSdk::LoadRewardVideoAd(const AdSlot& slot, std::shared_ptr<IRewardAdLoadListener> listener) {
  LogUtils::Log("advert stand-in: loading a rewarded advert for slot {0}, user {1}", slot.codeId, slot.userID);
  if (!AppBehaviour::StartCorotuneGlobal(LoadAdvert(listener, slot.codeId)))
    listener->OnError(kLoadFailCode, "advert stand-in: no application host");
}
