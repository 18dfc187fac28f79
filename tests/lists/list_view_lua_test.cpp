// The base list driven from Lua: a fill callback that fails for some items
// is logged once per kind of failure while the list keeps scrolling.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/scroll_rect.h"
#include "list_fixture.h"
#include "lua/engine_lua.h"
#include "lua/stack.h"
#include "lua/state.h"
#include "lua/ui_lua.h"
#include "ui/list_view.h"
#include "ui/list_view_lua.h"

using namespace engine;
using namespace engine::ui;

namespace {

class ListViewLuaTest : public liststest::ListScreenTest {
 protected:
  // Registers the engine, UI and list classes before starting the state, then publishes the list
  // as the global `list` that the scripts use. EXPECT is used for Start because a fatal assertion
  // cannot return from a constructor.
  ListViewLuaTest() : ListScreenTest(200, 300) {
    scroll = AddScrollView("List", 200, 300);
    list = scroll->node()->AddComponent<ListView>();
    Image* row = AddImage("Row", 0, 0, 200, 20, {0.3f, 0.36f, 0.5f, 1});
    AddText("Label", "", 0, 0, 200, 20, 14, row->node());
    row->node()->SetActive(false);
    list->item = row->node();
    lua::RegisterEngineClasses(state);
    lua::RegisterUiClasses(state);
    RegisterListViewClasses(state);
    EXPECT_TRUE(state.Start().ok);
    lua::Stack<ListView*>::Push(state.L(), list);
    lua_setglobal(state.L(), "list");
  }
  // The leading "=" makes Lua show the chunk name as plain "test" in its messages. A failed
  // assertion here leaves only Run, not the calling test.
  void Run(const std::string& code) {
    lua::Result r = state.DoString(code, "=test");
    ASSERT_TRUE(r.ok) << r.error;
  }
  ScrollRect* scroll;
  ListView* list;
  lua::State state;
};

TEST_F(ListViewLuaTest, FailingFillCallbacksAreLoggedOncePerKindAndTheListKeepsWorking) {
  rendertest::LogRecorder log;
  // Rows 3, 10, 17 and so on raise an error whose text differs by row, and rows 5, 12, 19 index a
  // nil value. These are two kinds of failure in one callback. Heights cycle through 25, 30 and
  // 20.
  Run(R"(
    filled = 0
    list.onFillItem = function(index, item)
      if index % 7 == 3 then error("no icon for row " .. index) end
      if index % 7 == 5 then local missing = nil; local _ = missing.field end
      item:FindLabel().text = "row " .. index
      filled = filled + 1
    end
    for i = 1, 5000 do list:Add(ListViewData.New(20 + i % 3 * 5)) end
  )");
  // Ten fast drags of 50 pixels per frame, each leaving the list flinging; the 60 frames after
  // them let it run on.
  for (int i = 0; i < 10; ++i) liststest::InjectDrag(events, player.get(), {100, 100}, {0, 150}, 3);
  player->Step(60);
  EXPECT_GT(list->ScrollPosition(), 1000) << "the list kept scrolling";
  for (int i = 0; i < list->Count(); ++i)
    if (ListViewItem* item = list->ShownItem(i)) {
      EXPECT_EQ(item->Index(), i);
      // Failing rows raise before their label is set, so their copies may show the text of an
      // earlier row and are left out.
      if (i % 7 != 3 && i % 7 != 5) EXPECT_EQ(item->FindLabel()->text, "row " + std::to_string(i));
    }
  lua_getglobal(state.L(), "filled");
  // `filled` is raised on the callback's last line, so only rows that were filled without an error
  // count.
  EXPECT_GT(lua_tonumber(state.L(), -1), 40) << "rows were filled all the way";
  lua_pop(state.L(), 1);
  // Counts the log lines whose text contains `part`.
  auto count = [&](const std::string& part) {
    return std::count_if(log.lines.begin(), log.lines.end(),
                         [&](const auto& l) { return l.second.find(part) != std::string::npos; });
  };
  // One line although many rows failed with different numbers in the text, so the row number must
  // not make a new kind.
  EXPECT_EQ(count("no icon for row"), 1) << log.All();
  EXPECT_EQ(count("attempt to index"), 1) << log.All();
  // Two in total, one for each kind, and both name the list and the callback.
  EXPECT_EQ(count("ListView List onFillItem"), 2) << log.All();
  // Setting nil stops the callback; reading it back gives the function.
  Run("assert(list.onFillItem ~= nil) list.onFillItem = nil assert(list.onFillItem == nil)");
}

}  // namespace
