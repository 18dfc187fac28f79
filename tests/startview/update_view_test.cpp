// The start screen driven by the boot's events: texts, progress, prompts and
// their answers, the swap to the game-init screen, and templates that lack
// parts. The real built-in templates, the real bus, frames of a headless player.
#include "startview/update_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_behaviour.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/event_data.h"
#include "app/events.h"
#include "engine/node.h"
#include "engine/scenes/resources.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "render_fixture.h"
#include "support/temp_dir.h"
#include "startview/app_text_data.h"
#include "ui/common_message_box.h"
#include "ui/widgets_lua.h"

using engine::Node;
using engine::ui::Text;

namespace {

// The same id can be sent with a bare, error or progress payload, which lets a test give a handler
// a payload it cannot use. ErrorEvent takes its text first and the id last, while SimpleEventData
// starts with the id.
EventPtr Simple(uint32_t id) { return std::make_shared<SimpleEventData>(id, 0.0); }
EventPtr Error(uint32_t id, const std::string& msg) { return std::make_shared<ErrorEvent>(msg, id); }
EventPtr Progress(uint32_t id, int cur, int total) { return std::make_shared<ProgressEvent>(cur, total, id); }

// Builds its own player with its own data folder, starts the host, then listens for the events
// that prompt answers send. Each test makes its UpdateView after this set-up, when the bus already
// exists.
class UpdateViewTest : public rendertest::RenderTest {
 protected:
  UpdateViewTest() : RenderTest(640, 360) {
    // A package data folder of its own, where a game's templates would be.
    engine::PlayerOptions options;
    options.headless = true;
    options.width = 640;
    options.height = 360;
    options.folders.data = data.path();
    options.folders.persistent = data / "persistent";
    // Drops the base fixture's player before the new one is built; assignment alone would
    // construct the second while the first still lived.
    player.reset();
    player = std::make_unique<engine::Player>(options);
    RegisterSmallWidgetTemplateTypes();
    engine::Resources::builtinFolder = rendertest::SourcePath("apps/bramblecrest/Resources");
    // The setting is static and one test changes it to "confirm", so it is set here and again in
    // the destructor. With "wait" a prompt stays up until the test answers it.
    AppSettings::Set("promptAnswer", "wait");
    AppMgr::Services() = BootServices{};
    // The update start does nothing, which leaves the tests to send the update's events
    // themselves, in the order they choose.
    AppMgr::Services().startUpdate = [] {};
    Node::Create("AppBehaviour")->AddComponent<AppBehaviour>();
    player->Step(1);  // the host's start makes the boot's bus
    // These are the events a confirmed prompt can send. Recording them shows which action ran, how
    // often, and that a cancel sent none.
    for (uint32_t id : {Events::RetryUpdate, Events::RetryDownload, Events::RetryWithoutWifi, Events::UpdateWithoutWifi})
      AppMgr::EventManager()->AddListener(id, record_);
  }
  ~UpdateViewTest() override {
    engine::Resources::builtinFolder.clear();
    AppSettings::Set("promptAnswer", "wait");
  }
  // Handlers run inside this call: the tests read texts and visibility right after it without
  // stepping a frame.
  void Trigger(const EventPtr& e) { AppMgr::EventManager()->TriggerEvent(e); }
  // Valid only while the start screen exists; after ResourceMgrInited startScreen() is null, and
  // the helpers built on this one must not be used.
  Node* Child(UpdateView& view, const std::string& path) { return view.startScreen()->FindChild(path); }
  std::string Status(UpdateView& view) { return Child(view, "Text")->GetComponent<Text>()->text; }
  engine::ui::Slider* Bar(UpdateView& view) { return Child(view, "ExtractProgress")->GetComponent<engine::ui::Slider>(); }
  // A press and release on a node of the screen, through the event system.
  void Click(Node* target) {
    player->Step(1);  // the canvas pass has placed what was just shown
    engine::Vec3 corners[4];
    // Corners 0 and 2 lie diagonally opposite, so their mean is the centre: (100, 40) and (180,
    // 80) give (140, 60).
    target->GetComponent<engine::ui::RectTransform>()->GetWorldCorners(corners);
    // An overlay canvas's world space is the screen's, y upwards.
    const engine::Vec2 at{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    // A failed ASSERT returns from Click alone; the calling test goes on and fails again at its
    // own checks.
    ASSERT_NE(events, nullptr);
    // The press and the release each get a frame of their own, so the event system handles them
    // one after the other as it would a real click.
    events->InjectPointerDown(at);
    player->Step(1);
    events->InjectPointerUp(at);
    player->Step(1);
  }
  // Quitting is only a request: the player keeps stepping afterwards, and nothing here takes the
  // request back.
  bool Quitting() const { return player->application().quitRequested(); }

  testing_support::TempDir data;
  // Ids in order of arrival, repeats included, so comparing with a one-element vector also catches
  // an action that ran twice.
  std::vector<uint32_t> triggered;
  EventHandler record_{[this](const EventPtr& e) { triggered.push_back(e->GetEventType()); }};
};

// A whole percentage loses its decimal, as 1 of 2 gives "50%", and a total of zero gives "0%"
// instead of a division. Sixteenths make true ties: 1/16 and 3/16 are exact in binary, so 6.25 and
// 18.75 test the rounding rule and not a representation error.
TEST(PercentText, RoundsToOneDecimalHalvesToEven) {
  struct Case {
    int cur, total;
    const char* text;
  } cases[] = {{1, 3, "33.3%"}, {1, 2, "50%"}, {2, 3, "66.7%"}, {1, 16, "6.2%"},  // 6.25 goes down to the even digit
               {3, 16, "18.8%"},                                                    // 18.75 goes up to the even digit
               {0, 5, "0%"},    {5, 5, "100%"}, {1, 0, "0%"}};
  for (const Case& c : cases) EXPECT_EQ(PercentText(c.cur, c.total), c.text) << c.cur << " of " << c.total;
}

TEST_F(UpdateViewTest, StatusTextAndProgressFollowTheUpdate) {
  UpdateView view;
  ASSERT_NE(view.startScreen(), nullptr);
  Node* bar = Child(view, "ExtractProgress");
  EXPECT_FALSE(bar->activeSelf()) << "hidden until progress arrives";
  EXPECT_FALSE(Child(view, "TipView")->activeSelf());
  EXPECT_FALSE(Child(view, "UpdateProgress")->GetComponent<Text>()->enabled());
  struct Case {
    EventPtr event;
    std::string status;
    // The bar's value after the event, not a change to it. Events without progress keep the last
    // one: 1/3 from the extraction stays through ExtractFinish and UpdateStart until 1 of 2 sets
    // 0.5.
    float value;
  } cases[] = {
      {Simple(Events::ExtractStart), AppTextData::StartExtract, 0},
      {Progress(Events::ExtractProgress, 1, 3), std::string(AppTextData::Extracting) + "33.3%", 1.0f / 3},
      {Simple(Events::ExtractProgress), std::string(AppTextData::Extracting) + "33.3%", 1.0f / 3},  // not a progress
      {Simple(Events::ExtractFinish), AppTextData::FinishExtract, 1.0f / 3},
      {Simple(Events::UpdateStart), AppTextData::UpdateStart, 1.0f / 3},
      {Progress(Events::UpdateProgress, 1, 2), std::string(AppTextData::Updateing) + "50%", 0.5f},
      {Simple(Events::UpdateProgress), std::string(AppTextData::Updateing) + "50%", 0.5f},  // shows the bar only
      {Simple(Events::UpdateSuccess), AppTextData::UpdateSuccess, 0.5f},
  };
  // The rows share one view and build on each other, so their order matters. The first already
  // shows the bar, and it must stay visible through the rest.
  for (const Case& c : cases) {
    Trigger(c.event);
    EXPECT_EQ(Status(view), c.status) << c.event->GetEventType();
    EXPECT_NEAR(Bar(view)->value(), c.value, 1e-6) << c.event->GetEventType();
    EXPECT_TRUE(bar->activeSelf());
  }
  Trigger(Simple(Events::DownloadProgress));  // not an error event: ignored
  EXPECT_FALSE(Child(view, "UpdateProgress")->GetComponent<Text>()->enabled());
  // The download line takes its whole text from the error event and shows it unchanged; its first
  // arrival also enables the text component.
  Trigger(Error(Events::DownloadProgress, "当前文件更新进度:42%"));
  Text* download = Child(view, "UpdateProgress")->GetComponent<Text>();
  EXPECT_TRUE(download->enabled());
  EXPECT_EQ(download->text, "当前文件更新进度:42%");
}

// In the table above a plain UpdateProgress follows a real one, so the bar was already visible.
// Here it comes first after UpdateStart, which shows that the event alone reveals the bar, at 0
// and with the status untouched.
TEST_F(UpdateViewTest, UpdateProgressWithAPlainPayloadShowsTheBarAndChangesNothingElse) {
  UpdateView view;
  Trigger(Simple(Events::UpdateStart));
  Trigger(Simple(Events::UpdateProgress));
  EXPECT_TRUE(Child(view, "ExtractProgress")->activeSelf());
  EXPECT_EQ(Bar(view)->value(), 0);
  EXPECT_EQ(Status(view), AppTextData::UpdateStart);
}

TEST_F(UpdateViewTest, PromptsShowTheirTextAndConfirmRetriesOrQuits) {
  struct Case {
    EventPtr event;
    std::string text;
    uint32_t confirmEvent;  // 0: confirm quits
  } cases[] = {
      {Simple(Events::UpdateFail), AppTextData::Reupdate, Events::RetryUpdate},
      {Simple(Events::DownLoadFail), "下载过程中出现错误,点击确定重新下载,点击取消退出游戏", Events::RetryDownload},
      {Error(Events::RetryNotInWifi, "当前处于移动网络,是否继续下载?"), "当前处于移动网络,是否继续下载?",
       Events::RetryWithoutWifi},
      {Simple(Events::NetNotConnect), "无法连接网络,点击确定重试,点击取消退出游戏", Events::RetryUpdate},
      {Error(Events::NotInWifi, "更新需要 12MB 流量"), "更新需要 12MB 流量", Events::UpdateWithoutWifi},
      {Simple(Events::DickFull), "存储空间不足,请清理后再重新打开游戏!", 0},
  };
  UpdateView view;
  Node* tip = Child(view, "TipView");
  rendertest::LogRecorder log;
  // The DickFull row has to stay last: its confirm requests a quit, and the rows before it expect
  // that none was requested.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Leaves only this row's answer in the record, so an action left over from the previous prompt
    // would show as a second id.
    triggered.clear();
    Trigger(c.event);
    ASSERT_TRUE(tip->activeSelf());
    EXPECT_EQ(tip->GetComponent<CommonMessageBox>()->TipText->text, c.text);
    EXPECT_TRUE(log.Contains("prompt: " + c.text));
    player->Step(1);
    Click(tip->FindChild("Panel/ConfirmBtn"));
    EXPECT_FALSE(tip->activeSelf()) << "the box hides itself";
    if (c.confirmEvent) {
      EXPECT_EQ(triggered, std::vector<uint32_t>{c.confirmEvent});
      EXPECT_FALSE(Quitting());
    } else {
      EXPECT_TRUE(Quitting());
    }
  }
  // Five more prompts came after UpdateFail and the status still reads the same, so those prompts
  // leave it alone.
  EXPECT_EQ(Status(view), AppTextData::UpdateFail) << "UpdateFail also sets the status";
}

TEST_F(UpdateViewTest, CancelQuitsAndTypedPromptsIgnoreOtherPayloads) {
  UpdateView view;
  Node* tip = Child(view, "TipView");
  // Both prompts show the text their event brings, so a bare event gives them nothing to display.
  Trigger(Simple(Events::RetryNotInWifi));
  Trigger(Simple(Events::NotInWifi));
  EXPECT_FALSE(tip->activeSelf()) << "only an error event carries the text to show";
  Trigger(Simple(Events::NetNotConnect));
  player->Step(1);
  Click(tip->FindChild("Panel/CancelBtn"));
  EXPECT_TRUE(triggered.empty());
  EXPECT_TRUE(Quitting());
}

TEST_F(UpdateViewTest, ResumeUpdateHidesTheBoxAndTheLatestPromptWins) {
  UpdateView view;
  CommonMessageBox* box = view.tipBox();
  Trigger(Simple(Events::NetNotConnect));
  Trigger(Simple(Events::DownLoadFail));
  // Calls the handler directly, without a click. The first prompt's confirm would have sent
  // RetryUpdate, so a lone RetryDownload proves that the second prompt replaced the action and did
  // not add to it.
  box->OnConfirm(nullptr);
  EXPECT_EQ(triggered, std::vector<uint32_t>{Events::RetryDownload}) << "only the latest confirm action runs";
  // Confirming has hidden the box, so another prompt is raised first; otherwise the last check
  // would hold even if ResumeUpdate did nothing.
  Trigger(Simple(Events::NetNotConnect));
  Trigger(Simple(Events::ResumeUpdate));
  EXPECT_FALSE(box->isShowing());
}

TEST_F(UpdateViewTest, PromptAnswerSettingPressesConfirmOnTheNextFrame) {
  // Set before the prompt is raised; the fixture's destructor puts "wait" back for the tests that
  // follow.
  AppSettings::Set("promptAnswer", "confirm");
  UpdateView view;
  rendertest::LogRecorder log;
  Trigger(Simple(Events::DownLoadFail));
  EXPECT_TRUE(triggered.empty()) << "a person may still answer in this frame";
  player->Step(1);
  EXPECT_EQ(triggered, std::vector<uint32_t>{Events::RetryDownload});
  EXPECT_FALSE(view.tipBox()->isShowing());
  EXPECT_TRUE(log.Contains("prompt: answered confirm"));
}

TEST_F(UpdateViewTest, ResourceMgrInitedSwapsScreensAndGameInitedRemovesTheInitScreenAfterAFifthOfASecond) {
  UpdateView view;
  // A handle turns null once its node is destroyed, so it can be asked about the old screen when a
  // raw pointer would dangle.
  const engine::Handle<Node> start(view.startScreen());
  Trigger(Simple(Events::ResourceMgrInited));
  player->Step(1);  // destruction is deferred to the end of the frame
  EXPECT_EQ(view.startScreen(), nullptr);
  EXPECT_EQ(start.Get(), nullptr) << "destroyed";
  ASSERT_NE(view.gameInitView(), nullptr);
  // EventHaveListener is called on the concrete EventManager, hence the cast from what AppMgr
  // returns.
  auto* bus = dynamic_cast<EventManager*>(AppMgr::EventManager());
  for (uint32_t id : {Events::UpdateFail, Events::ResourceMgrInited, Events::DickFull, Events::UpdateProgress})
    EXPECT_FALSE(bus->EventHaveListener(id)) << id << ": a late event finds no listener";
  EXPECT_TRUE(bus->EventHaveListener(Events::ResumeUpdate));
  Trigger(Simple(Events::UpdateFail));  // no crash, nothing to show

  Trigger(Simple(Events::GameInited));
  // The removal is due 0.2 s after GameInited, and the two loops stop on either side of it. At 60
  // frames a second they end at about 0.183 s and 0.25 s. The frame length need not divide 0.2,
  // but a frame that jumped from below 0.18 past 0.2 would break the first check.
  const double start_time = player->time().time;
  while (player->time().time - start_time < 0.18) player->Step(1);
  EXPECT_NE(view.gameInitView(), nullptr) << "still shown at " << player->time().time - start_time << " s";
  while (player->time().time - start_time < 0.24) player->Step(1);
  EXPECT_EQ(view.gameInitView(), nullptr);
  EXPECT_FALSE(bus->EventHaveListener(Events::GameInited));
}

// A game's own templates replace the built-in ones; a start screen without a
// prompt box drops its prompts, and no template at all drops everything.
TEST_F(UpdateViewTest, TemplatesWithoutPartsDropWhatTheyLackAndNeverFail) {
  namespace fs = std::filesystem;
  const fs::path resources = fs::path(player->application().dataPath()) / "Resources";
  fs::create_directories(resources);
  // This template has a status text and nothing else: no progress bar, download line or prompt
  // box.
  std::ofstream(resources / "AppStartView.prefab") << R"({"format": "bramblecrest-node-template", "version": 1,
    "root": {"name": "GameStart", "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})";
  {
    // The inner scope ends this view before the template is removed, so the second half starts
    // with a fresh one.
    UpdateView view;
    ASSERT_NE(view.startScreen(), nullptr);
    EXPECT_EQ(view.startScreen()->name(), "GameStart") << "the game's template replaces the player's";
    rendertest::LogRecorder log;
    Trigger(Simple(Events::UpdateFail));
    Trigger(Progress(Events::UpdateProgress, 1, 4));
    // The progress is 1 of 4, and the text still follows it although there is no bar to move.
    EXPECT_EQ(Status(view), std::string(AppTextData::Updateing) + "25%");
    EXPECT_TRUE(log.Contains("prompt not shown (the start screen has no prompt box)")) << log.All();
  }
  fs::remove(resources / "AppStartView.prefab");
  // With the game's file removed and no built-in folder set, neither source can supply
  // AppStartView.
  engine::Resources::builtinFolder.clear();
  rendertest::LogRecorder log;
  UpdateView view;
  EXPECT_EQ(view.startScreen(), nullptr);
  EXPECT_TRUE(log.Contains("no template AppStartView")) << log.All();
  for (uint32_t id : {Events::ExtractStart, Events::UpdateProgress, Events::UpdateFail, Events::DownLoadFail,
                      Events::DickFull, Events::ResourceMgrInited, Events::GameInited})
    Trigger(Simple(id));
  player->Step(20);
  EXPECT_EQ(view.gameInitView(), nullptr);
}

TEST_F(UpdateViewTest, PicturesOfTheStartScreen) {
  UpdateView view;
  Trigger(Simple(Events::UpdateStart));
  Trigger(Progress(Events::UpdateProgress, 1, 3));
  Trigger(Error(Events::DownloadProgress, std::string(AppTextData::DownloadProgress) + "64%  (1.2 MB / 1.9 MB)"));
  player->Step(1);
  auto downloading = RenderFrame();
  // Must be an ASSERT, since the comparison below dereferences the frame.
  ASSERT_NE(downloading, nullptr);
  EXPECT_TRUE(rendertest::MatchesGolden(*downloading, "startview_downloading"));
  // The prompt is raised over the same download state, so the second picture also covers how the
  // box lies on top of the progress parts.
  Trigger(Simple(Events::DownLoadFail));
  auto prompt = RenderFrame();
  EXPECT_TRUE(rendertest::MatchesGolden(*prompt, "startview_prompt"));
}

}  // namespace
