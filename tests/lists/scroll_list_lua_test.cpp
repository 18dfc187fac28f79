// ScrollList driven from Lua: the names scripts use, and render callbacks
// that fail while the list scrolls.
#include <gtest/gtest.h>

#include <algorithm>

#include "list_fixture.h"
#include "lua/engine_lua.h"
#include "lua/stack.h"
#include "lua/state.h"
#include "lua/ui_lua.h"
#include "ui/script_error_kinds.h"
#include "ui/scroll_rect_table.h"
#include "ui/ui_lua.h"

using namespace engine;
using liststest::ScrollListTest;

namespace {

// A real Lua state drives the widgets here: the fixture registers the classes, starts the state
// and publishes a ready list and a 40 x 20 cell template as the globals "list" and "cell". Scripts
// then set properties and callbacks, C++ drags and steps the player, and the outcome is read back
// from Lua globals, from the widgets and from the recorded log. Callbacks that raise errors must
// not stop the scrolling, and repeated failures of one kind must leave a single log entry.
class ScrollListLuaTest : public ScrollListTest {
 protected:
  ScrollListLuaTest() : ScrollListTest(200, 300) {
    // Classes are registered before Start, and objects are pushed after it.
    lua::RegisterEngineClasses(state);
    lua::RegisterUiClasses(state);
    RegisterUiWidgetClasses(state);
    EXPECT_TRUE(state.Start().ok);
    lua::Stack<ScrollList*>::Push(state.L(), list);
    lua_setglobal(state.L(), "list");
    lua::Stack<Node*>::Push(state.L(), MakeTemplate(40, 20));
    lua_setglobal(state.L(), "cell");
  }
  // A failed ASSERT leaves only this helper, so the test that called it runs on after the failure
  // is recorded. The "=" in the chunk name makes Lua show it as plain "test" in error messages.
  void Run(const std::string& code) {
    lua::Result r = state.DoString(code, "=test");
    ASSERT_TRUE(r.ok) << r.error;
  }
  lua::State state;
};

TEST_F(ScrollListLuaTest, ScriptsBuildAndFillTheList) {
  // The callback is set before the template and the count so that the first build already reaches
  // it. A hundred cells at five a line make 20 lines of 20 pixels plus spacing, more than the 300
  // in view, while five 40 pixel cells just fit the width of 200; so only vertical scrolling is
  // needed.
  Run(R"(
    filled = {}
    list.MaxPerLine = 5
    list.rowSpace = 2
    list.onItemRender = ScrollList.OnItemRender(function(index, item)
      filled[index] = item.name
    end)
    list.Child = cell
    list.ChildCount = 100
    assert(list.ChildCount == 100 and list.MaxPerLine == 5)
    assert(list.arrangement == ScrollList.Arrangement.Vertical)
    assert(list.VScrollingNeeded and not list.HScrollingNeeded)
    assert(list.ViewPort.x == 200 and list.ViewPort.y == 300)
  )");
  Run("for i = 0, 19 do assert(filled[i] == tostring(i), i) end");
  // No step comes in between: BackBottom itself must render the last line, whose final index is 99
  // because indices start at 0.
  Run("list:BackBottom() assert(filled[99] == '99')");
}

TEST_F(ScrollListLuaTest, FailingRenderCallbacksAreLoggedOncePerKindAndTheListKeepsWorking) {
  // The recorder is created before the script runs so that errors from the very first build are
  // caught too.
  rendertest::LogRecorder log;
  // Two kinds of failure are mixed in: items 3, 10, 17 and so on raise an error whose text carries
  // the index, and items 5, 12, 19 and so on index a nil. The counter goes up only for items that
  // pass both checks.
  Run(R"(
    rendered = 0
    list.MaxPerLine = 5
    list.onItemRender = function(index, item)
      if index % 7 == 3 then error("no icon for item " .. index) end
      if index % 7 == 5 then local missing = nil; local _ = missing.field end
      rendered = rendered + 1
    end
    list:SetItem(cell)
    list:SetChildCount(10000)
  )");
  // Quick drags of 250 pixels leave the list flinging, and the steps after them let it run on.
  for (int i = 0; i < 8; ++i) Drag(0, 250, 2);
  player->Step(60);
  EXPECT_GT(contentY(), 1000) << "the list kept scrolling";
  for (const auto& copy : list->items)
    if (copy.Get()->activeSelf()) {
      // The names must hold valid indices even for copies whose callback failed. The range is half
      // open, so endIndex itself is not shown.
      const int index = std::stoi(copy.Get()->name());
      EXPECT_GE(index, list->startIndex);
      EXPECT_LT(index, list->endIndex);
    }
  lua_getglobal(state.L(), "rendered");
  EXPECT_GT(lua_tonumber(state.L(), -1), 200);
  lua_pop(state.L(), 1);
  auto count = [&](const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const auto& l) { return l.second.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("no icon for item"), 1) << log.All();
  EXPECT_EQ(count("attempt to index"), 1) << log.All();
  // One line for each of the two kinds, both naming the callback; a third would mean that a repeat
  // got through.
  EXPECT_EQ(count("onItemRender"), 2) << log.All();
}

TEST_F(ScrollListLuaTest, TableEntriesReachItsCallbacksAndFailuresAreLoggedOncePerKind) {
  engine::ui::ScrollRect* view = AddScrollView("Ranking", 200, 300);
  auto* table = view->content->node()->AddComponent<ScrollRectTable>();
  lua::Stack<ScrollRectTable*>::Push(state.L(), table);
  lua_setglobal(state.L(), "ranking");
  rendertest::LogRecorder log;
  // Each row is recorded before the error is raised, so failing rows also count as shown. Entries
  // sit at 1 to 40 in the Lua table, but the callback's index starts at 0.
  Run(R"(
    shown, released = {}, 0
    ranking.m_Item = cell
    ranking.onRender = function(index, copy, entry)
      shown[index] = entry.name
      if index % 3 == 1 then error("no portrait for " .. entry.name) end
    end
    ranking.onRelease = function(index, copy, entry) released = released + 1 end
    assert(ranking.onRender ~= nil, "the callback reads back")
    local entries = {}
    for i = 1, 40 do entries[i] = {name = "hero" .. i} end
    ranking:SetData(entries)
  )");
  player->Step(1);
  // The view holds 300 / 20 = 15 rows, so index 14 is the last full one and carries entry 15.
  Run(R"(assert(shown[0] == "hero1" and shown[14] == "hero15", "entries by index: " .. tostring(shown[14])))");
  Run(R"(ranking:SetIndex(30) assert(shown[39] == "hero40" and released > 0, "rows past a failing one still render"))");
  auto count = [&](const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const auto& l) { return l.second.find(part) != std::string::npos; });
  };
  EXPECT_EQ(count("no portrait for"), 1) << log.All();
  EXPECT_EQ(count("ScrollRectTable Content onRender"), 1) << log.All();
  // A plain number is accepted in place of a table, and the list returns to its start.
  Run("ranking:SetData(3) assert(ranking.startIndex == 0)");
  EXPECT_EQ(table->count(), 3);
}

TEST(ScriptErrorKinds, SameFailureElsewhereIsTheSameKind) {
  rendertest::LogRecorder log;
  ScriptErrorKinds kinds("test", 2);
  // The first two messages differ only in the item number and the traceback, so they are one kind.
  // The bound of 2 is then used up by the nil error.
  const struct {
    const char* message;
    bool logged;
  } cases[] = {
      {"bag.lua:12: no icon for item 57\nstack traceback: ...", true},
      {"bag.lua:12: no icon for item 58\nstack traceback: other", false},
      {"bag.lua:40: attempt to index a nil value", true},
      {"bag.lua:41: a third kind past the bound", false},
      {"bag.lua:42: a fourth", false},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds.Failed(c.message), c.logged) << c.message;
  EXPECT_TRUE(log.Contains("more than 2 kinds")) << log.All();
  // Two failures and one notice that the bound was passed; the fourth message adds nothing.
  EXPECT_EQ(log.lines.size(), 3u) << log.All();
}

}  // namespace
