// docs/script-authors.md's walkthrough, followed as written: its files into
// an empty folder, then the play command, headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

#include "script_game.h"

using namespace testing_support;

namespace {

// Paths are taken from BC_SOURCE_DIR, or from the working directory when it is unset, so a run by
// hand without the variable has to start in the source root.
std::string Source(const std::string& relative) {
  const char* src = std::getenv("BC_SOURCE_DIR");
  return std::string(src ? src : ".") + "/" + relative;
}

// Every "<!-- file: PATH -->" followed by a fenced block, its indentation removed.
std::vector<std::pair<std::string, std::string>> GuideFiles(const std::string& guide) {
  std::vector<std::pair<std::string, std::string>> files;
  std::istringstream in(guide);
  const std::regex marker(R"(^\s*<!-- file: (\S+) -->\s*$)");
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    // A marker has to stand alone on its line. One that does not match is skipped without an
    // error, and the file count in the test is what catches it.
    if (!std::regex_match(line, m, marker)) continue;
    std::string path = m[1], fence, text;
    std::getline(in, fence);
    // The column of the fence's first backtick is the block's indentation: with a fence three
    // spaces in, three characters are cut from the front of each line below it.
    size_t indent = fence.find('`');
    // The first line containing three backticks ends the block. A line no longer than the
    // indentation becomes an empty one, so blank lines inside an indented block survive without
    // substr running past their end.
    while (std::getline(in, line) && line.find("```") == std::string::npos)
      text += (line.size() > indent ? line.substr(indent) : std::string()) + "\n";
    files.emplace_back(path, text);
  }
  return files;
}

}  // namespace

TEST(AuthorsGuide, TheWalkthroughRunsAsWritten) {
  std::string guide = ReadFile(Source("docs/script-authors.md"));
  auto files = GuideFiles(guide);
  ASSERT_EQ(files.size(), 3u);
  // The guide's command is only looked for as text; the run below calls scripts/play.sh directly.
  EXPECT_NE(guide.find("./dev play mygame/content"), std::string::npos);
  TempDir dir;
  for (const auto& [path, text] : files) WriteFile(dir / path, text);
  ::setenv("BC_PLAY_WORK", (dir / "work").c_str(), 1);
  // The 400 frames leave room for the script's message at frame 120, which is the last line
  // expected below.
  ChildProcess play("/bin/bash",
                    {Source("scripts/play.sh"), ProgramPath(""), dir / "mygame/content", "--headless",
                     "--unthrottled", "--frames", "400"},
                    dir / "play.txt");
  ::unsetenv("BC_PLAY_WORK");
  ASSERT_EQ(play.Wait(), 0) << play.Output();
  std::string out = play.Output();
  for (const char* line : {"[info] mygame: Hello from mygame", "[info] mygame: the server says welcome, traveller",
                           "[info] mygame: Hello from mygame (120 frames)"})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
  // A script error need not change the exit status or remove the expected lines, so it is looked
  // for separately.
  EXPECT_EQ(out.find("Lua error"), std::string::npos) << out;
}
