// Typing a line into the panel's Lua console runs it in the game's state; the
// picture is compared with tests/golden/debug_panel_console.png.
#include <gtest/gtest.h>

#include "diagnostics/debug_panel.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/render/frame_renderer.h"
#include "lua/looper.h"
#include "lua/state.h"
#include "render_fixture.h"
#include "support/temp_dir.h"

namespace {

TEST(ConsoleTyping, TypedLinesRunInTheGameStateAndErrorsKeepItRunning) {
  testing_support::TempDir dir;
  engine::PlayerOptions o;
  o.width = 480;
  o.height = 300;
  o.folders = {dir / "data", dir / "streaming", dir / "persistent"};
  engine::Player player(o);
  lua::State state;
  // The node and its looper are set up before the panel opens, so the state that the typed lines
  // are expected to reach is already bound when the first one is entered.
  engine::Node::Create("LuaLooper")->AddComponent<lua::Looper>()->Bind(state);

  DebugPanel* panel = DebugPanel::Open({10, 10, 460, 280});
  panel->ShowTab(PanelTab::Lua);
  player.Step(3);
  auto type = [&](const char* line) {
    player.Step(1);  // the field takes the keyboard back a frame after each line
    player.input().InjectText(line);
    player.Step(1);
    // Press and release are injected with a Step between them, so each falls in a frame of its
    // own; the text went in one frame earlier, so it is in the field before the key submits it.
    player.input().InjectKey(13, true);
    player.Step(1);
    player.input().InjectKey(13, false);
    player.Step(1);
  };
  type("return 1 + 1");
  type("answer = 6 * 7");
  type("error('no such item')");
  type("answer");
  const auto& h = panel->consoleHistory();
  // Fatal on a mismatch, because the checks below index four entries. The third line fails and
  // still takes its place in the history, and the fourth is evaluated after it.
  ASSERT_EQ(h.size(), 4u);
  EXPECT_EQ(h[0].line, "return 1 + 1");
  EXPECT_EQ(h[0].result.text, "2");
  EXPECT_TRUE(h[1].result.ok);
  EXPECT_FALSE(h[2].result.ok);
  EXPECT_NE(h[2].result.text.find("no such item"), std::string::npos);
  EXPECT_EQ(h[3].result.text, "42") << "the state the first line changed";
  // Reads the global straight from the state, bypassing the console, to show that the assignment 6
  // * 7 landed there. The value is pushed on the Lua stack, so the pop below restores its height.
  lua_getglobal(state.L(), "answer");
  EXPECT_EQ(lua_tointeger(state.L(), -1), 42);
  lua_pop(state.L(), 1);
  player.Step(2);
  EXPECT_TRUE(rendertest::MatchesGolden(*engine::FrameRenderer::Current()->ReadPixels(), "debug_panel_console", 8, 64));
}

}  // namespace
