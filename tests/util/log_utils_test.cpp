/*
 * Checks the text and level that the logging helpers pass to the platform log, caught with
 * LogCapture, and the time and frame prefix built by GetLogFormat.
 */
#include "util/log_utils.h"

#include <gtest/gtest.h>

#include <regex>

#include "engine/player.h"
#include "log_capture.h"

namespace {

using engine::LogLevel;

TEST(LogUtils, LevelsAndPlaceholders) {
  LogCapture log;
  LogUtils::Log("{0} of {1}", 1, "two");
  // An argument may be used twice and out of order, and a bool is written as "True".
  LogUtils::LogWarning("{1}{0}{1}", 'x' == 'x', 2.5);
  // A placeholder with no matching argument stays in the text as it is.
  LogUtils::LogError("plain {2}");
  ASSERT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(log.lines[0], std::make_pair(LogLevel::Info, std::string("1 of two")));
  EXPECT_EQ(log.lines[1], std::make_pair(LogLevel::Warning, std::string("2.5True2.5")));
  EXPECT_EQ(log.lines[2], std::make_pair(LogLevel::Error, std::string("plain {2}")));
}

TEST(LogUtils, LogInColorWrapsTheFormat) {
  struct Case {
    engine::ColorF colour;
    // Channels are scaled to 255 and rounded: 0.5 gives 127.5, then 128 or 80 in hex, and 0.2
    // gives 51 or 33.
    const char* markup;
  } cases[] = {
      {{1, 0, 0, 1}, "<color=#ff0000ff>"},
      {{0, 0.5f, 1, 0.2f}, "<color=#0080ff33>"},
      {{0, 0, 0, 0}, "<color=#00000000>"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    LogUtils::LogInColor("hp {0}/{1}", c.colour, 5, 10);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, LogLevel::Info);
    EXPECT_EQ(log.lines[0].second, std::string(c.markup) + "hp 5/10</color>");
  }
}

TEST(LogUtils, GetLogFormat) {
  engine::Player player({});
  // Runs past 999 frames so that the wrapped frame number in the prefix is put to the test.
  player.Step(1003);
  long long frame = player.time().frameCount % 999;
  std::string line = LogUtils::GetLogFormat("hello: world");
  std::smatch m;
  // The alternatives allow a lone 0 but no leading zeros, so 8:04 would not match.
  const std::regex form(R"(^(0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?)\.(0|[1-9]\d{0,2})-(0|[1-9]\d{0,2}): hello: world$)");
  ASSERT_TRUE(std::regex_match(line, m, form)) << line;
  EXPECT_LT(std::stoi(m[1]), 24);
  EXPECT_LT(std::stoi(m[2]), 60);
  // Allows 60 for a leap second.
  EXPECT_LT(std::stoi(m[3]), 61);
  EXPECT_EQ(std::stoll(m[5]), frame);
}

}  // namespace
