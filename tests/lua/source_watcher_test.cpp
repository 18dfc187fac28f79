// Live reload of loose Lua sources into a running state.
#include "lua/source_watcher.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "lua_fixture.h"
#include "support/temp_dir.h"

namespace luatest {
namespace {

namespace fs = std::filesystem;

// Reload works on the fixture's own state, so what Run and Eval do afterwards sees exactly what
// the reload changed.
class SourceReloadTest : public LuaTest {
 protected:
  lua::Result Reload(const std::string& name, const std::string& text, bool* compiled = nullptr) {
    return lua::ReloadSource(state_.L(), name, text, compiled);
  }
};

TEST_F(SourceReloadTest, AModuleTableKeepsItsDataAndTakesTheNewFunctions) {
  // The module is put into package.loaded by hand and also kept as the global shop, so the test
  // can later tell whether that very table survived. Two calls of Earn at rate 1 bring gold to 2.
  Run(R"(
    package.loaded["game.shop"] = nil
    shop = (loadstring("local M = { gold = 0, rate = 1 }\n function M.Earn() M.gold = M.gold + M.rate end\n return M"))()
    package.loaded["game.shop"] = shop
    shop.Earn(); shop.Earn()
  )");
  // The path game/shop.lua stands for the module name game.shop. gold = 0 in the new text must not
  // overwrite the earned 2, while bonus, which the old table lacks, has to be added.
  ASSERT_TRUE(Reload("game/shop.lua", "local M = { gold = 0, rate = 1, bonus = 5 }\n"
                                      "function M.Earn() M.gold = M.gold + M.rate * 10 + M.bonus end\n"
                                      "return M\n"));
  // The new Earn was compiled against the new chunk's local M. It must end up working on the kept
  // table, or shop.gold would stay at 2 instead of reaching 2 + 10 + 5.
  Run("shop.Earn()");
  EXPECT_EQ(Eval("shop.gold"), "17") << "2 earned before, then 1 * 10 + 5 on the kept table";
  EXPECT_EQ(Eval("package.loaded['game.shop'] == shop"), "true");
}

TEST_F(SourceReloadTest, WhatIsReloadedAndWhatIsRefused) {
  struct Case {
    const char* name;
    const char* text;
    bool ok, compiled;
    const char* check;     // Lua expression that must read "true" afterwards
    const char* message;   // part of the error
  };
  // Text that doesn't compile leaves the old Update in place, but an error raised while running
  // keeps whatever ran before it, hence 'half' with ok false and compiled true. A module that
  // returns nothing is stored as true, as require does.
  const Case cases[] = {
      {"Main.lua", "function Update() return 'v2' end", true, true, "Update() == 'v2'", ""},
      {"game/never.lua", "marker = 'ran'", true, true, "marker == nil", ""},  // not required: left alone
      {"game/flag.lua", "return 42", true, true, "package.loaded['game.flag'] == 42", ""},
      {"game/flag.lua", "return", true, true, "package.loaded['game.flag'] == true", ""},
      {"Main.lua", "function Update(\n  return 1 end", false, false, "Update() == 'v1'", "Main.lua:2:"},
      {"Main.lua", "function Update() return 'half' end\nerror('late')", false, true, "Update() == 'half'",
       "Main.lua:2: late"},
  };
  for (const Case& c : cases) {
    // Every case starts from the same state. Setting package.loaded['game.flag'] to 1 makes that
    // module count as required, otherwise its rows would be left alone like game/never.lua.
    Run("function Update() return 'v1' end; marker = nil; package.loaded['game.flag'] = 1");
    bool compiled = false;
    lua::Result r = Reload(c.name, c.text, &compiled);
    EXPECT_EQ(r.ok, c.ok) << c.text << "\n" << r.error;
    EXPECT_EQ(compiled, c.compiled) << c.text;
    EXPECT_EQ(Eval(c.check), "true") << c.text;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

TEST(SourceWatcher, ReportsChangedAndAddedFilesButNotASaveOfTheSameBytes) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "Main.lua", "a = 1");
  testing_support::WriteFile(dir / "game/ui.lua", "b = 1");
  testing_support::WriteFile(dir / "notes.txt", "not a script");
  lua::SourceWatcher watcher(dir.path());
  // The snapshot is the baseline for the first Poll, so files that already exist are not reported
  // as added.
  watcher.Snapshot();
  EXPECT_TRUE(watcher.Poll().empty());

  // The time is moved forward explicitly, because two writes in quick succession can end up with
  // the same time stamp.
  auto later = fs::last_write_time(dir / "Main.lua") + std::chrono::seconds(2);
  fs::last_write_time(dir / "Main.lua", later);  // saved again, same bytes
  // The new text has the same length as the old one, so the size alone can't give the change away.
  testing_support::WriteFile(dir / "game/ui.lua", "b = 2");
  fs::last_write_time(dir / "game/ui.lua", later);
  testing_support::WriteFile(dir / "game/new.lua", "c = 1");
  testing_support::WriteFile(dir / "notes.txt", "changed");
  // The vectors are compared in order, so the added file has to come before the changed one.
  // Main.lua has a new time but old content, and notes.txt is no Lua source.
  EXPECT_EQ(watcher.Poll(), (std::vector<std::string>{"game/new.lua", "game/ui.lua"}));
  // A poll also moves the baseline, so each change is reported once.
  EXPECT_TRUE(watcher.Poll().empty());
}

}  // namespace
}  // namespace luatest
