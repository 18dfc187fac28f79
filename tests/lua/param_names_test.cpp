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

}  // namespace
}  // namespace luatest
