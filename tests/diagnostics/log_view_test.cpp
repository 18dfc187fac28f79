// The log console's lines: kinds, stack traces, the platform log feed and its bounds.
#include <gtest/gtest.h>

#include <thread>

#include "diagnostics/log_view.h"
#include "engine/node.h"
#include "support/test_player.h"
#include "util/log_utils.h"

namespace {

// The player is a member and is therefore constructed before the constructor body runs, which
// needs it there to create the node. The view belongs to that node, so the fixture holds a plain
// pointer and doesn't delete it.
class LogViewTest : public ::testing::Test {
 protected:
  LogViewTest() { view = engine::Node::Create("Log")->AddComponent<LogView>(); }
  testing_support::TestPlayer player;
  LogView* view;
};

TEST_F(LogViewTest, EveryKindButPlainLogsGetsTheStackTrace) {
  struct Case {
    LogType kind;
    const char* user;
    bool trace;
  } cases[] = {{LogType::Log, "Log", false},         {LogType::Warning, "Warning", true},
               {LogType::Error, "Error", true},      {LogType::Assert, "Assert", true},
               {LogType::Exception, "Exception", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    view->ApplicationOnLogMessageReceived("message", "at frame 7", c.kind);
    // Each pass appends one line, so the last entry belongs to the current case. The user name is
    // the kind's name, and the trace is joined to the message after a line break.
    const diagnostics::ChatLine& line = view->Chat.lines().back();
    EXPECT_EQ(line.userName, c.user);
    EXPECT_EQ(line.message, c.trace ? "message\nStackTrace:at frame 7" : "message");
    EXPECT_EQ(line.type, c.trace ? diagnostics::ChatLineType::Other : diagnostics::ChatLineType::Plain);
    EXPECT_EQ(line.time.size(), 8u) << "HH:MM:SS";
    EXPECT_EQ(view->Chat.TakeScrollTarget(), view->Chat.lines().size() - 1) << "scrolled to the new line";
  }
  EXPECT_TRUE(view->node()->survivesSceneLoad());
}

TEST_F(LogViewTest, PlatformLogLinesArriveFromAnyThreadAtTheNextFrame) {
  LogUtils::LogWarning("main thread warning");
  // The thread is joined before the Step, so its line is already waiting when the frame runs and
  // the test does not depend on timing.
  std::thread([] { LogUtils::Log("worker line"); }).join();
  player->Step(1);
  bool warning = false, worker = false;
  for (const auto& l : view->Chat.lines()) {
    // rfind with position 0 is a prefix test: the native stack that follows differs between builds
    // and can't be compared. Both lines are searched for, so other log lines in the view do no
    // harm.
    if (l.message.rfind("main thread warning\nStackTrace:native stack:", 0) == 0) warning = true;
    if (l.message == "worker line" && l.userName == "Log") worker = true;
  }
  EXPECT_TRUE(warning);
  EXPECT_TRUE(worker);
}

TEST_F(LogViewTest, KeepsOnlyTheNewestLines) {
  view->Chat.maxLines = 3;
  for (int i = 0; i < 5; ++i) view->ApplicationOnLogMessageReceived("line " + std::to_string(i), "", LogType::Log);
  ASSERT_EQ(view->Chat.lines().size(), 3u);
  EXPECT_EQ(view->Chat.lines().front().message, "line 2");
  EXPECT_EQ(view->Chat.dropped(), 2u);
  // The target is an index into the lines that were kept: the newest is at 2, not at 4 as it would
  // be without the two drops.
  EXPECT_EQ(view->Chat.TakeScrollTarget(), 2u);
  EXPECT_EQ(view->Chat.TakeScrollTarget(), diagnostics::ChatListView::npos) << "taken once";
}

}  // namespace
