// docs/scripting.md names every parameter of every function it lists.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "script_game.h"

using namespace testing_support;

TEST(ScriptingDocs, EveryFunctionNamesItsParametersAndTheAssetTypesAreListed) {
  TempDir dir;
  ChildProcess p(Player(), {"--write-script-docs", dir / "scripting.md", "--persistent", dir / "p"}, dir / "out.txt");
  ASSERT_EQ(p.Wait(), 0) << p.Output();
  std::istringstream doc(ReadFile(dir / "scripting.md"));
  // Group 1 takes the text between the first "(" and the next ")". A line counts only when it ends
  // with a dash and one of the four kinds.
  const std::regex function(R"(^- `[^`(]*\(([^)]*)\).*` — (static function|function|constructor|delegate type)$)");
  int functions = 0;
  for (std::string line; std::getline(doc, line);) {
    std::smatch m;
    // Functions without parameters are skipped here, so they do not add to the count checked
    // below.
    if (!std::regex_match(line, m, function) || m[1].str().empty()) continue;
    ++functions;
    std::istringstream params(m[1].str());
    // The list is split at each comma and the blank after it is dropped, so "key: string, file:
    // string" gives two named parameters.
    for (std::string param; std::getline(params, param, ',');) {
      param.erase(0, param.find_first_not_of(' '));
      EXPECT_TRUE(param == "..." || param.find(": ") != std::string::npos) << "unnamed parameter in: " << line;
    }
  }
  // Without this bound, a changed line format would match nothing and the loop would pass without
  // a check.
  EXPECT_GT(functions, 100);
  std::string all = ReadFile(dir / "scripting.md");
  EXPECT_NE(all.find("`SaveHelper.GetString(key: string, file: string, default: string) -> string`"),
            std::string::npos);
  EXPECT_NE(all.find("## Asset type strings"), std::string::npos);
  EXPECT_NE(all.find("- `\"Texture2D\"`"), std::string::npos);
}
