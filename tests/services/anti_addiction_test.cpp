#include "services/anti_addiction_helper.h"

#include "fake_anti_addiction_sdk.h"
#include "service_fixture.h"
#include "services/desktop_anti_addiction_sdk.h"
#include "services/talking_data_mgr.h"

namespace {

struct Notice {
  int32_t code;
  std::string text;
  bool operator==(const Notice&) const = default;
};

class AntiAddictionTest : public ServiceFixture {
 protected:
  void TearDown() override {
    // The SDK is held behind static calls, so it is removed here before the notices_ list its
    // callback writes to is destroyed.
    SDK::AntiAddictionHelper::UseSdk(nullptr);
    ServiceFixture::TearDown();
  }
  SDK::AntiAddictionHelper::ResultCallback Recorder() {
    return SDK::AntiAddictionHelper::ResultCallback(
        [this](int32_t code, std::string text) { notices_.push_back({code, text}); });
  }
  std::vector<Notice> notices_;
};

TEST_F(AntiAddictionTest, ForwardsTheSettingsAndCallsAndMapsNoticesToTheScript) {
  auto sdk = std::make_shared<FakeAntiAddictionSdk>();
  SDK::AntiAddictionHelper::UseSdk(sdk);
  SDK::AntiAddictionHelper::Init("game-77", true, false, true, Recorder());
  EXPECT_EQ(sdk->config.gameId, "game-77");
  EXPECT_TRUE(sdk->config.useTimeLimit);
  EXPECT_FALSE(sdk->config.usePaymentLimit);
  EXPECT_TRUE(sdk->config.showSwitchAccount);

  SDK::AntiAddictionHelper::StartIDCheck("u-1");
  SDK::AntiAddictionHelper::EnterGame();
  SDK::AntiAddictionHelper::ExitGame();
  EXPECT_EQ(sdk->calls, (std::vector<std::string>{"StartIDCheck u-1 own", "EnterGame", "ExitGame"}));

  // The code passes through unchanged. A missing text and an empty one are treated alike and
  // become the default "提示", so the script gets a text in all three cases.
  sdk->onResult(500, std::string("认证通过"));
  sdk->onResult(1030, std::nullopt);
  sdk->onResult(1050, std::string());
  sdk->onError("network down");  // ignored
  EXPECT_EQ(notices_, (std::vector<Notice>{{500, "认证通过"}, {1030, "提示"}, {1050, "提示"}}));
}

TEST_F(AntiAddictionTest, DesktopStandInAnswersWithTheConfiguredCodesOnTheMainThread) {
  SDK::AntiAddictionHelper::UseSdk(nullptr);
  // No description is set for the init code, so its notice below carries the default text. The
  // entry code gets its own description, which must arrive unchanged.
  AppSettings::Set("AntiAddictionStandIn.InitCode", "100");
  AppSettings::Set("AntiAddictionStandIn.EnterGameCode", "1030");
  AppSettings::Set("AntiAddictionStandIn.EnterGameDesc", "今日游戏时间已用完");
  SDK::AntiAddictionHelper::Init("g", true, true, false, Recorder());
  SDK::AntiAddictionHelper::StartIDCheck("u");
  SDK::AntiAddictionHelper::EnterGame();
  SDK::AntiAddictionHelper::ExitGame();  // silent by default
  EXPECT_TRUE(notices_.empty()) << "answers come later, like the SDK's";
  player_->Step(2);
  // One step delivers all the waiting answers, in the order of the calls: init, identity check,
  // entry.
  EXPECT_EQ(notices_, (std::vector<Notice>{{100, "提示"},
                                           {SDK::DesktopAntiAddictionSdk::kIDCheckPassed, "实名认证通过"},
                                           {1030, "今日游戏时间已用完"}}));
}

TEST(TalkingDataMgrTest, EventParamMapIsTheSameObjectEmptiedEachTime) {
  TalkingDataMgr::ParamMap& first = TalkingDataMgr::GetEventParamMap();
  first["level"] = "3";
  TalkingDataMgr::OnEvent("level_up", first);
  // Both references name one object, so the "level" entry written through the first is gone by
  // now. A caller that needs its entries after the next request for the map has to copy them.
  TalkingDataMgr::ParamMap& second = TalkingDataMgr::GetEventParamMap();
  EXPECT_EQ(&first, &second);
  EXPECT_TRUE(second.empty());
}

}  // namespace
