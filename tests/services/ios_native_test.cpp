/*
 * Drives the iOS manager and helper on a player without a phone behind it. The tests play the
 * native side by calling the manager's On... methods with the message text, then check the
 * callbacks, the stored preferences and the log. The fixture gathers every line logged between
 * SetUp and TearDown so that Logged can search them.
 */
#include "services/ios_native_helper.h"
#include "services/ios_native_manager.h"

#include <mutex>

#include "engine/log.h"
#include "service_fixture.h"

namespace {

class IOSNativeTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    listener_ = engine::platform_log::AddListener([this](engine::LogLevel, std::string_view line) {
      // Keeps a line logged on another thread from changing lines_ while Logged walks it.
      std::lock_guard<std::mutex> guard(lock_);
      lines_.emplace_back(line);
    });
  }
  void TearDown() override {
    // The callback captures this, so it has to be gone before the fixture object is destroyed.
    engine::platform_log::RemoveListener(listener_);
    ServiceFixture::TearDown();
  }
  bool Logged(const std::string& text) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  using Calls = std::vector<std::pair<bool, std::string>>;
  IOSNativeManager::TransferCallback Recorder(Calls& calls) {
    // Holds calls by reference: the vector must outlive the registration, or a late answer would
    // write to a dead object.
    return IOSNativeManager::TransferCallback([&calls](bool ok, std::string path) { calls.push_back({ok, path}); });
  }

  int listener_ = 0;
  std::mutex lock_;
  std::vector<std::string> lines_;
};

TEST_F(IOSNativeTest, ManagerIsOneHiddenInstanceThatSurvivesSceneLoads) {
  IOSNativeManager* m = IOSNativeManager::Instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(IOSNativeManager::Instance(), m);
  EXPECT_EQ(m->node()->name(), "IOSNativeManager (Singleton)");
  player_->world().LoadScene();
  // The pointer is compared again only after a full frame, so a node dropped during the step would
  // show up too.
  player_->Step();
  EXPECT_EQ(IOSNativeManager::Instance(), m);
  EXPECT_EQ(m->GetNeedTrackingAuthorizationType(), IOSNativeManager::NeedTrackingType::NULL_);
}

TEST_F(IOSNativeTest, DownloadFinishCallsTheRegisteredPathOnce) {
  IOSNativeManager* m = IOSNativeManager::Instance();
  Calls downloads, uploads;
  m->StartDownloadFile("slot1", "u/slot1", "bucket", Recorder(downloads));
  m->StartUploadFile("slot1", "u/slot1", "bucket", Recorder(uploads));
  m->OnDownloadFinish("0,u/slot1");
  // The first answer used up the registration, so the same message again finds no callback and
  // downloads stays at one entry.
  m->OnDownloadFinish("0,u/slot1");
  EXPECT_EQ(downloads, (Calls{{true, "u/slot1"}}));
  EXPECT_TRUE(uploads.empty()) << "the maps are separate";
  EXPECT_TRUE(Logged("OnDownloadFinish:0,u/slot1"));

  m->OnUploadFinish("-1,u/slot1");
  EXPECT_EQ(uploads, (Calls{{false, "u/slot1"}}));
  // The colon in the upload line is the full-width one, unlike the download line above.
  EXPECT_TRUE(Logged("OnUploadFinish：-1,u/slot1"));
}

TEST_F(IOSNativeTest, TransferAnswersTable) {
  // A message is "<code>,<path>". Only the code "0" gives true; "3", "x" and an empty code give
  // false. A third field is ignored, and a path nobody registered, or a message without a comma,
  // calls nothing.
  struct Case {
    const char* message;
    Calls expected;
  };
  const Case cases[] = {
      {"0,p", {{true, "p"}}},
      {"3,p", {{false, "p"}}},
      {"x,p", {{false, "p"}}},
      {",p", {{false, "p"}}},
      {"0,p,extra", {{true, "p"}}},
      {"0,other", {}},
      {"0", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    IOSNativeManager* m = IOSNativeManager::Instance();
    Calls calls;
    Calls first;
    m->StartDownloadFile("f", "p", "b", Recorder(first));
    m->StartDownloadFile("f", "p", "b", Recorder(calls));  // replaces the first
    m->OnDownloadFinish(c.message);
    EXPECT_EQ(calls, c.expected) << c.message;
    EXPECT_TRUE(first.empty()) << c.message;
    // calls and first end with this iteration, so no callback may still refer to them when the
    // next case starts.
    m->OnDownloadFinish("0,p");  // clears what the case left registered
  }
}

TEST_F(IOSNativeTest, TrackingStateIsStoredInTheSettings) {
  IOSNativeManager* m = IOSNativeManager::Instance();
  m->AutoTracking();
  EXPECT_TRUE(Logged("[iOSATTManager] dont'need"));
  m->SetForbidAutoModeState(true);
  // The default of -1 tells a key that was never written from a stored 0, which matters for the
  // check after the state is set back to false.
  EXPECT_EQ(player_->prefs().GetInt("ATTFORBIDKeyVersion2", -1), 1);
  m->AutoTracking();
  EXPECT_TRUE(Logged("[iOSATTManager] alrady forbid."));
  m->SetForbidAutoModeState(false);
  EXPECT_EQ(player_->prefs().GetInt("ATTFORBIDKeyVersion2", -1), 0);

  m->OnATTRefused("");
  // This flag is stored as the text "1", while the forbid flag is an integer.
  EXPECT_EQ(player_->prefs().GetString("ATTREQUESTALREADY"), "1");
  EXPECT_TRUE(Logged("[iOSATTManager] OnATTRefused"));
  m->OnATTAccepted("");
  EXPECT_TRUE(Logged("[iOSATTManager] OnATTAccepted"));
}

TEST_F(IOSNativeTest, CosServiceKeepsThePassAndNeverLogsIt) {
  IOSNativeManager* m = IOSNativeManager::Instance();
  m->InitCosService(10, 20, "id", "secret-key-x", "token-y", "cos.example");
  EXPECT_EQ(m->PassData.SecretId, "id");
  EXPECT_EQ(m->PassData.SecretKey, "secret-key-x");
  EXPECT_EQ(m->PassData.SecretToken, "token-y");
  EXPECT_EQ(m->PassData.StartTime, 10);
  EXPECT_EQ(m->PassData.ExpiredTime, 20);
  EXPECT_FALSE(Logged("secret-key-x"));
  EXPECT_FALSE(Logged("token-y"));
}

TEST_F(IOSNativeTest, FixedAnswersOnThePhoneProfilesAndTheClipboardOnTheDesktop) {
  for (auto platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IOS}) {
    // Replaces the player made by SetUp, so the helper answers for the new platform.
    MakePlayer(platform);
    IOSNativeHelper::Copy("lost");
    EXPECT_EQ(IOSNativeHelper::Paste(), "");
  }
  MakePlayer(engine::RuntimePlatform::Android);
  EXPECT_FALSE(IOSNativeHelper::IsAppInstalled("com.example"));
  EXPECT_TRUE(IOSNativeHelper::IsNotificationPermissionOpen());
  EXPECT_EQ(IOSNativeHelper::GetVersionName(), player_->application().version());
  EXPECT_EQ(IOSNativeHelper::GetVersionCode(), -1);
  EXPECT_EQ(IOSNativeHelper::GetScreenOrientation(), ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(IOSNativeHelper::NeedTrackingAuthorization());
  EXPECT_EQ(IOSNativeHelper::ATTStatus(), -1);
  EXPECT_FALSE(IOSNativeHelper::IOSSAvailableFourteenFive());

  MakePlayer(engine::RuntimePlatform::Desktop);
  IOSNativeHelper::Copy("邀请码 ABC123");
  EXPECT_EQ(IOSNativeHelper::Paste(), "邀请码 ABC123");
}

}  // namespace
