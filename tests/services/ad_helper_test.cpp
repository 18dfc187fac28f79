#include "services/ad_helper.h"

#include "fake_ad_sdk.h"
#include "service_fixture.h"
#include "services/boot_hooks.h"
#include "services/desktop_ad_sdk.h"

namespace {

struct Result {
  bool rewarded;
  std::string text;
  // Lets EXPECT_EQ compare whole lists of results, which checks their number and order as well as
  // their values.
  bool operator==(const Result&) const = default;
};

class AdHelperTest : public ServiceFixture {
 protected:
  // The fake has to be installed before InitSDK, so that the helper under test already talks to
  // it. No frame is stepped here, so the assertion also requires the done callback to run inside
  // the InitSDK call.
  void SetUp() override {
    ServiceFixture::SetUp();
    sdk_ = std::make_shared<FakeAdSdk>();
    AdHelper::UseSdk(sdk_);
    bool done = false;
    AdHelper::InitSDK("5001", "Bramblecrest", false, AdHelper::DoneCallback([&] { done = true; }));
    ASSERT_TRUE(done);
  }
  void TearDown() override {
    AdHelper::UseSdk(nullptr);
    ServiceFixture::TearDown();
  }
  // The callback holds this fixture's address, so it must not be called after the test has ended.
  // TearDown removes the SDK while results_ still exists.
  AdHelper::ResultCallback Recorder() {
    return AdHelper::ResultCallback([this](bool ok, std::string text) { results_.push_back({ok, text}); });
  }

  std::shared_ptr<FakeAdSdk> sdk_;
  std::vector<Result> results_;
};

TEST_F(AdHelperTest, RequestLoadsWithTheSlotOptionsAndShowsOnlyOnceCached) {
  AdHelper::LoadAndPlayRewardAd("slot-9", "user-7", Recorder());
  ASSERT_EQ(sdk_->slots.size(), 1u);
  const AdSlot& slot = sdk_->slots[0];
  EXPECT_EQ(slot.codeId, "slot-9");
  EXPECT_EQ(slot.userID, "user-7");
  EXPECT_EQ(slot.imageAcceptedWidth, 1080);
  EXPECT_EQ(slot.imageAcceptedHeight, 1920);
  EXPECT_EQ(slot.rewardName, "金币");
  EXPECT_EQ(slot.rewardAmount, 1);
  EXPECT_EQ(slot.mediaExtra, "media_extra");
  // This flag and the volume below follow the SDK's own answers: the fake says it supports express
  // adverts and its manager returns a video option with volume 0.5.
  EXPECT_TRUE(slot.expressAd);
  EXPECT_EQ(slot.videoOption.volume, 0.5f);

  auto ad = std::make_shared<FakeAdSdk::Ad>();
  // Loading and caching are two separate notices to the same load listener. The helper has to keep
  // the advert from the first one until the second allows the show.
  sdk_->Loaded(ad);
  EXPECT_TRUE(ad->shows.empty()) << "loaded alone does not show";
  sdk_->Cached();
  ASSERT_EQ(ad->shows.size(), 1u);
  EXPECT_EQ(ad->scenes, (AdSceneMap{{kAdSceneTypeKey, 10}}));

  ad->shows[0]->OnAdShow();
  ad->shows[0]->OnVideoComplete();
  ad->shows[0]->OnRewardVerify(true);
  ad->shows[0]->OnAdClose();
  // The first verification has used up the callback, so this repeat after the close finds nobody
  // waiting and the list keeps its single entry.
  ad->shows[0]->OnRewardVerify(true);
  EXPECT_EQ(results_, (std::vector<Result>{{true, "success"}})) << "one result per request";
}

TEST_F(AdHelperTest, ARequestWhileAnAdvertIsCachedShowsItAtOnce) {
  AdHelper::LoadAndPlayRewardAd("s", "u", Recorder());
  auto first = std::make_shared<FakeAdSdk::Ad>();
  sdk_->Loaded(first);
  sdk_->Cached();
  // Ends the first request. Without a result here, the cached notice for the next advert would
  // find a request still waiting and show it.
  first->shows.at(0)->OnRewardVerify(true);
  // The SDK caches the next advert while no request waits: kept, not shown.
  auto next = std::make_shared<FakeAdSdk::Ad>();
  sdk_->Loaded(next);
  sdk_->Cached();
  EXPECT_TRUE(next->shows.empty());

  AdHelper::LoadAndPlayRewardAd("s", "u", Recorder());
  // The count is still the 1 from the first request, so the second one was served from the advert
  // already held.
  EXPECT_EQ(sdk_->loads.size(), 1u) << "no second load";
  ASSERT_EQ(next->shows.size(), 1u);
  next->shows[0]->OnRewardVerify(true);
  EXPECT_EQ(results_, (std::vector<Result>{{true, "success"}, {true, "success"}}));
}

TEST_F(AdHelperTest, ANewRequestBeforeTheResultReplacesTheWaitingCallback) {
  // Catches results for the replaced request separately from results_, so the test can tell which
  // of the two callbacks ran.
  std::vector<Result> first;
  AdHelper::LoadAndPlayRewardAd("s", "u", AdHelper::ResultCallback([&](bool ok, std::string t) {
                                  first.push_back({ok, t});
                                }));
  // Only one callback waits at a time: this call takes the place of the one above, which then
  // hears nothing, not even a failure.
  AdHelper::LoadAndPlayRewardAd("s", "u", Recorder());
  auto ad = std::make_shared<FakeAdSdk::Ad>();
  sdk_->Loaded(ad);
  sdk_->Cached();
  ASSERT_EQ(ad->shows.size(), 1u);
  ad->shows[0]->OnRewardVerify(true);
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(results_, (std::vector<Result>{{true, "success"}}));
}

TEST_F(AdHelperTest, AResultDeliveredDuringTheShowMayStartTheNextRequest) {
  // Some SDKs verify the reward inside the show call itself.
  struct InstantAd final : IRewardVideoAd {
    void ShowRewardAd(const AdSceneMap&, std::shared_ptr<IRewardAdInteractionListener> l) override {
      l->OnRewardVerify(true);
    }
  };
  int requests = 0;
  // Declared before it is assigned because the lambda refers to it by reference to start the next
  // request. It must outlive both shows below.
  AdHelper::ResultCallback again;
  again = AdHelper::ResultCallback([&](bool, std::string) {
    // The first result raises the count to 1 and starts another request from inside the running
    // show. The second raises it to 2 and stops the chain.
    if (++requests < 2) AdHelper::LoadAndPlayRewardAd("s", "u", again);
  });
  AdHelper::LoadAndPlayRewardAd("s", "u", again);
  sdk_->Loaded(std::make_shared<InstantAd>());
  sdk_->Cached();
  ASSERT_EQ(requests, 1);
  // Had the flags been cleared after the show, this request would wait forever.
  ASSERT_EQ(sdk_->loads.size(), 2u);
  // Goes to the listener of the second load, since the fake sends notices to the newest one. The
  // inner request must therefore have left the helper ready to show again.
  sdk_->Loaded(std::make_shared<InstantAd>());
  sdk_->Cached();
  EXPECT_EQ(requests, 2);
}

TEST_F(AdHelperTest, LoadErrorReportsFalseOnceAndALaterVerificationCallsNothing) {
  AdHelper::LoadAndPlayRewardAd("s", "u", Recorder());
  sdk_->loads.back()->OnError(20001, "no fill");
  // Calls the helper's own entry point directly, as a late verification would. The load error has
  // already consumed the callback, so no second result is added.
  AdHelper::OnRewardVerify(true, 0, "success");
  EXPECT_EQ(results_, (std::vector<Result>{{false, "no fill"}}));
}

// Each row runs a full request up to the show and ends it with a different failure. A refused and
// a failed verification both give the fixed text "fail", while a failed show passes on the SDK's
// message.
TEST_F(AdHelperTest, InteractionFailuresTable) {
  struct Case {
    const char* name;
    std::function<void(IRewardAdInteractionListener&)> notice;
    Result expected;
  };
  const Case cases[] = {
      {"verify refused", [](auto& l) { l.OnRewardVerify(false); }, {false, "fail"}},
      {"verify failed", [](auto& l) { l.OnRewardVerifyFail(); }, {false, "fail"}},
      {"show failed", [](auto& l) { l.OnAdShowFail(7, "render busy"); }, {false, "render busy"}},
  };
  for (const Case& c : cases) {
    // The rows share one fixture and one helper, so the list is emptied first. This also shows
    // that a failed request leaves the helper able to serve the next one.
    results_.clear();
    AdHelper::LoadAndPlayRewardAd("s", "u", Recorder());
    auto ad = std::make_shared<FakeAdSdk::Ad>();
    sdk_->Loaded(ad);
    sdk_->Cached();
    ASSERT_EQ(ad->shows.size(), 1u) << c.name;
    // Notices that end nothing.
    ad->shows[0]->OnAdVideoBarClick();
    ad->shows[0]->OnSkippedVideo();
    ad->shows[0]->OnWaterfallRewardFail();
    ad->shows[0]->OnRenderFail(3, "x");
    ad->shows[0]->OnVideoError();
    // Even a render failure or a video error leaves the request open; the callback waits for a
    // verification or a failed show.
    EXPECT_TRUE(results_.empty()) << c.name;
    c.notice(*ad->shows[0]);
    EXPECT_EQ(results_, std::vector<Result>{c.expected}) << c.name;
  }
}

TEST_F(AdHelperTest, TheBootHookCreatesTheSdk) {
  BootServices services;
  InstallServiceBootHooks(services);
  ASSERT_TRUE(services.createAdSdk);
  services.createAdSdk();
  // The count also covers the InitSDK call in SetUp: over both steps the SDK is initialised
  // exactly once.
  EXPECT_EQ(sdk_->inits, 1);
  EXPECT_TRUE(AdHelper::IsUseGroMore());
}

// The desktop stand-in, steered by settings, through the whole helper.
class DesktopAdTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // Clears any SDK left in place before CreateSDK, so that the desktop one is created for this
    // test. InitSDK is then given no callback, which it has to accept.
    AdHelper::UseSdk(nullptr);
    AdHelper::CreateSDK();
    AdHelper::InitSDK("", "", false, nullptr);
    // Keeps the load short but longer than the two frames the test steps before it expects
    // silence.
    AppSettings::Set("AdStandIn.LoadSeconds", "0.5");
  }
  void TearDown() override {
    AdHelper::UseSdk(nullptr);
    ServiceFixture::TearDown();
  }
};

TEST_F(DesktopAdTest, EveryPathTheSettingsSelect) {
  struct Case {
    const char* setting;
    Result expected;
  };
  const Case cases[] = {
      {nullptr, {true, "success"}},
      {"AdStandIn.FailLoad", {false, "advert stand-in: no advert to show (AdStandIn.FailLoad)"}},
      {"AdStandIn.FailShow", {false, "advert stand-in: show failed (AdStandIn.FailShow)"}},
      {"AdStandIn.RefuseReward", {false, "fail"}},
  };
  for (const Case& c : cases) {
    // Writes all three switches for every row, so the one turned on by the previous row is off
    // again. The null check comes first because comparing a std::string with a null pointer is
    // undefined; the null row leaves every switch at 0.
    for (const char* key : {"AdStandIn.FailLoad", "AdStandIn.FailShow", "AdStandIn.RefuseReward"})
      AppSettings::Set(key, c.setting && std::string(key) == c.setting ? "1" : "0");
    std::vector<Result> results;
    AdHelper::LoadAndPlayRewardAd("slot", "user", AdHelper::ResultCallback([&](bool ok, std::string text) {
                                    results.push_back({ok, text});
                                  }));
    // Two frames must fall short of the 0.5 second load, and the sixty after them must be enough
    // for the load, the show and the verification.
    player_->Step(2);
    EXPECT_TRUE(results.empty()) << "a load takes a moment";
    player_->Step(60);
    EXPECT_EQ(results, std::vector<Result>{c.expected}) << (c.setting ? c.setting : "no setting");
  }
}

}  // namespace
