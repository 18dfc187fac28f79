// Parameter names merged into the documented signatures.
#include "lua/param_names.h"

#include <gtest/gtest.h>

#include "lua/class_builder.h"
#include "lua_fixture.h"

namespace luatest {
namespace {

TEST(ParamNames, AreMergedIntoTheFirstArgumentGroup) {
  struct Case {
    const char* signature;
    std::vector<std::string> names;
    const char* expected;
  };
  const Case cases[] = {
      {"(string, number) -> boolean", {"key", "value"}, "(key: string, value: number) -> boolean"},
      {"(string, ...)", {"format", "..."}, "(format: string, ...)"},
      {"(table of string to string, string?)", {"map", "name"}, "(map: table of string to string, name: string?)"},
      {"(string) or (self, path) -> GameObject", {"name"}, "(name: string) or (self, path) -> GameObject"},
      {"(string, string)", {"only one"}, "(string, string)"},  // a count that does not match: unchanged
      {"() -> number", {}, "() -> number"},
  };
  for (const Case& c : cases) EXPECT_EQ(lua::NameParameters(c.signature, c.names), c.expected) << c.signature;
}

int Add(int a, int b) { return a + b; }

TEST_F(LuaTest, ARegistrationNamesItsOwnParameters) {
  lua::StaticLibraryBuilder(state_, "Sum").StaticFunction("Add", &Add).Params({"left", "right"});
  std::ostringstream doc;
  state_.registry().WriteMarkdown(doc);
  EXPECT_NE(doc.str().find("`Sum.Add(left: number, right: number) -> number`"), std::string::npos) << doc.str();
}

struct MonthView {
  int year = 0, month = 0;
  void Show(int y, int m) {
    year = y;
    month = m;
  }
};
enum class Side { Left, Right };

// A member function registered as a Method keeps every argument in the
// documentation (there is no self among them to drop) and still takes them
// all when called; enums and delegate types name their one parameter.
TEST_F(LuaTest, MembersRegisteredAnyWayDocumentEveryArgumentWithAName) {
  lua::ClassBuilder<MonthView>(state_, "MonthView")
      .Constructor<>()
      .Method("Show", &MonthView::Show)
      .ReadOnly("month", &MonthView::month)
      .DelegateType("DayDelegate");
  lua::EnumBuilder<Side>(state_, "Side").Value("Left", Side::Left).Value("Right", Side::Right);
  std::ostringstream doc;
  state_.registry().WriteMarkdown(doc);
  EXPECT_NE(doc.str().find("`MonthView:Show(number, number)`"), std::string::npos) << doc.str();
  EXPECT_NE(doc.str().find("`MonthView.DayDelegate(fn: function) -> function`"), std::string::npos) << doc.str();
  EXPECT_NE(doc.str().find("`Side.IntToEnum(value: number) -> number`"), std::string::npos) << doc.str();
  Run("local v = MonthView.New(); v:Show(2026, 3); assert(v.month == 3)");
}

}  // namespace
}  // namespace luatest
