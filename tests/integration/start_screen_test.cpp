// The real player's start screen against a content server whose version list
// fails at first: the prompt is logged once, --prompt-answer confirm retries,
// and the boot goes on to the game-init screen and past it.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "assets/support/http_servers.h"
#include "boot_update_content.h"
#include "child_process.h"

using testing_support::ChildProcess;
using testing_support::CountOf;
using testing_support::ProgramPath;
using testing_support::TempDir;

namespace {

// Compared byte for byte with the player's log, so a change to the prompt's wording has to be made
// here too.
constexpr const char* kReupdatePrompt = "prompt: 点击确定重新尝试更新,点击取消退出游戏";

// Serves the content folder, but answers the first `failures` requests for the
// version list with a server error.
class FailingThenServing {
 public:
  // The members are initialised in the order they are declared, so root_ and failures_ are ready
  // before server_ exists and can call Answer. Keep server_ declared last.
  FailingThenServing(std::string root, int failures)
      : root_(std::move(root)), failures_(failures), server_([this](const testsupport::FaultServer::Request& r) {
          return Answer(r);
        }) {}
  // The base address the player gets as --content-url.
  std::string url() const { return server_.url(""); }

 private:
  // Answers in three steps: a server error while failures remain, 404 for a path that is not in
  // the content folder, and otherwise the file itself, with the request passed on to Serve.
  testsupport::FaultServer::Reply Answer(const testsupport::FaultServer::Request& r) {
    // The length is tested first because size() - 4 would wrap around for a path shorter than four
    // characters.
    const bool versionList = r.path.size() >= 4 && r.path.compare(r.path.size() - 4, 4, "/ver") == 0;
    // fetch_sub returns the value before the subtraction. With failures = 1 the first version
    // request sees 1 and gets the 500, the second sees 0 and is served. Because of the && other
    // requests do not use up a failure.
    if (versionList && failures_.fetch_sub(1) > 0) return {500, "busy", -1, "", -1};
    const std::string path = root_ + "/" + r.path;
    if (!std::filesystem::exists(path)) return {404, "not here", -1, "", -1};
    return testsupport::FaultServer::Serve(testsupport::ReadFile(path), r);
  }
  std::string root_;
  // Atomic, so that each version request takes its own count even if two are answered at once.
  std::atomic<int> failures_;
  testsupport::FaultServer server_;
};

// The persistent folder, the data folder and the packed content all lie below the test's own
// TempDir, so runs share no state. The arguments in `more` go last.
std::vector<std::string> PlayerArgs(const TempDir& dir, const std::string& url, std::vector<std::string> more) {
  std::vector<std::string> args{"--headless", "--persistent", dir / "persistent", "--data", dir.path(),
                                "--streaming", dir / "content/packaged", "--content-url", url};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// One failure is enough to raise the prompt once. The confirmed retry then meets a working server
// and the boot can run to its end.
TEST(StartScreen, AFailedUpdatePromptsAndConfirmRetriesUntilTheGameRuns) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 3"), "");
  FailingThenServing server(dir / "content", 1);
  ChildProcess p(ProgramPath("apps/bramblecrest/bramblecrest"),
                 PlayerArgs(dir, server.url(), {"--frames", "100000", "--prompt-answer", "confirm"}), dir / "out.txt");
  // The 100000 frames only keep the player alive long enough. The test waits for this line for at
  // most 20 seconds and then stops the player itself.
  ASSERT_TRUE(p.WaitForOutput("update view: game-init screen removed", std::chrono::seconds(20))) << p.Output();
  p.Signal(SIGTERM);
  // SIGTERM has to lead to an orderly exit with code 0, not to death by the signal.
  EXPECT_EQ(p.Wait(), 0);
  const std::string out = p.Output();
  EXPECT_EQ(CountOf(out, kReupdatePrompt), 1) << out;
  EXPECT_EQ(CountOf(out, "prompt: answered confirm"), 1) << out;
  // In this order: prompt, answer, update done, screens swapped, game ready, init screen gone.
  size_t at = 0;
  for (const char* line : {kReupdatePrompt, "prompt: answered confirm", "update: content version 3",
                           "boot: update done", "update view: the start screen gives way to the game-init screen",
                           "boot: game done", "update view: game-init screen removed"}) {
    // Each search starts where the previous line was found, so a line that appears only earlier in
    // the log fails the test.
    const size_t next = out.find(line, at);
    ASSERT_NE(next, std::string::npos) << line << " after offset " << at << "\n" << out;
    at = next;
  }
}

// The server would answer a second request, so the missing "boot: update done" shows that the
// player does not retry by itself within the 90 frames.
TEST(StartScreen, WithoutAnAnswerThePromptWaitsAndIsLoggedOnce) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 3"), "");
  FailingThenServing server(dir / "content", 1);
  ChildProcess p(ProgramPath("apps/bramblecrest/bramblecrest"), PlayerArgs(dir, server.url(), {"--frames", "90"}),
                 dir / "out.txt");
  EXPECT_EQ(p.Wait(), 0);
  const std::string out = p.Output();
  EXPECT_EQ(CountOf(out, kReupdatePrompt), 1) << out;
  EXPECT_EQ(out.find("boot: update done"), std::string::npos) << out;
}

// A game's own start screen that lacks parts: what it lacks is dropped with a
// log line, never a crash, and an update that needs no answer still ends.
TEST(StartScreen, AGameStartScreenWithoutPartsDropsThemAndTheUpdateStillEnds) {
  // A root with a single Text child: enough to show progress text, but with nothing to hold a
  // prompt.
  constexpr const char* kWithoutPromptBox = R"({"root": {"name": "GameStart", "components": [{"type": "RectTransform"}],
    "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}})";
  struct Case {
    const char* what;
    const char* startView;  // the game's Resources/AppStartView.prefab
    int failures;           // version-list requests that fail first
    std::vector<const char*> logged;
    // Also decides how the run ends: true waits for the last screen and sends SIGTERM, false lets
    // a fixed number of frames run out.
    bool updateEnds;
  } cases[] = {
      {"no prompt box, a good server", kWithoutPromptBox, 0,
       {"boot: update done", "update view: game-init screen removed"}, true},
      {"no prompt box, a failing server", kWithoutPromptBox, 1,
       {"prompt not shown (the start screen has no prompt box): 点击确定重新尝试更新,点击取消退出游戏"}, false},
      {"an unreadable template", "not a template", 0,
       {"update view: no template AppStartView", "boot: update done", "update view: game-init screen removed"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 3"), "");
    std::filesystem::create_directories(dir / "Resources");
    // The stream is a temporary, closed at the end of this statement, so the template is on disk
    // before the player starts.
    std::ofstream(dir / "Resources/AppStartView.prefab") << c.startView;
    FailingThenServing server(dir / "content", c.failures);
    // The failing case gets only 120 frames, because its update cannot finish and there is no line
    // to wait for. All cases pass --prompt-answer confirm, which must have no effect when no
    // prompt is shown.
    ChildProcess p(ProgramPath("apps/bramblecrest/bramblecrest"),
                   PlayerArgs(dir, server.url(), {"--frames", c.updateEnds ? "100000" : "120", "--prompt-answer", "confirm"}),
                   dir / "out.txt");
    if (c.updateEnds) {
      ASSERT_TRUE(p.WaitForOutput("update view: game-init screen removed", std::chrono::seconds(20))) << p.Output();
      p.Signal(SIGTERM);
    }
    EXPECT_EQ(p.Wait(), 0);
    const std::string out = p.Output();
    size_t at = 0;
    for (const char* line : c.logged) {
      const size_t next = out.find(line, at);
      ASSERT_NE(next, std::string::npos) << line << "\n" << out;
      at = next;
    }
    // The colon matters: "prompt not shown (...)" is expected in one case and does not contain
    // "prompt: ".
    EXPECT_EQ(CountOf(out, "prompt: "), 0) << "no prompt shown or answered\n" << out;
    // With no prompt box there is nothing to confirm, so the failed update must stay unfinished
    // even though an answer was given.
    if (!c.updateEnds) EXPECT_EQ(out.find("boot: update done"), std::string::npos) << out;
  }
}

}  // namespace
