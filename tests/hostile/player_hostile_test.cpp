// The real player, headless, against peers that misbehave on purpose. For
// each abuse it must keep its memory near its idle size, its log under the
// configured limit and its frames coming, and report what went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_peer.h"
#include "player_run.h"

namespace {

using hostile::Abuse;

struct HostileCase {
  const char* name;
  Abuse abuse;
  const char* mode;  // what the script does: "socket", "socket-unset" (OnGetMsg nil) or "http"
  std::vector<std::string> settings;
  std::vector<std::string> expected;  // texts the player's output must hold
};

// Generous for a loaded machine running sanitizers; a stall of the kind
// these abuses caused lasted seconds.
constexpr long kMaxFrameGapMs = 300;
constexpr long kMaxGrowthKb = 128 * 1024;

// The flood's bursts carry about a hundred packages per read, so a queue of
// 50 is full after the first read however fast the game takes them.
const HostileCase kCases[] = {
    {"flood read by the game", Abuse::FloodPackages, "socket", {"SocketMaxQueuedPackages=50"},
     {"reading held back"}},
    {"flood nobody takes", Abuse::FloodPackages, "socket-unset", {}, {"OnGetMsg is not set"}},
    {"half frame", Abuse::HalfFrame, "socket", {"SocketPartialFrameTimeoutMs=400"},
     {"still incomplete", "HOSTILE disconnected"}},
    {"silent server", Abuse::Silent, "socket", {"SocketIdleTimeoutMs=400"},
     {"nothing arrived for", "HOSTILE disconnected"}},
    {"gzip bomb frame", Abuse::GzipBomb, "socket", {}, {"exceeds the limit of 67108864 bytes"}},
    {"endless HTTP body", Abuse::HttpEndless, "http", {}, {"HOSTILE neterror the answer body exceeds the limit"}},
    {"HTTP gzip bomb", Abuse::HttpGzipBomb, "http", {}, {"exceeds the limit of 67108864 bytes"}},
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class PlayerHostile : public ::testing::TestWithParam<HostileCase> {};

TEST_P(PlayerHostile, StaysBoundedAndReportsIt) {
  const HostileCase& c = GetParam();
  hostile::HostilePeer peer(c.abuse);
  std::vector<std::string> extra;
  for (const std::string& s : c.settings) extra.insert(extra.end(), {"--set", s});
  hostile::PlayerRun run = hostile::RunHostileClient(c.mode, peer.address(), 120, extra);
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  EXPECT_GT(peer.connections(), 0);
  for (const std::string& text : c.expected)
    EXPECT_NE(run.output.find(text), std::string::npos) << "no \"" << text << "\" in\n" << run.output.substr(0, 4000);
  EXPECT_GT(run.idleRssKb, 0);
  EXPECT_LT(run.peakRssKb - run.idleRssKb, kMaxGrowthKb) << "kB grown";
  EXPECT_GE(run.maxGapMs, 0) << run.output.substr(0, 4000);
  EXPECT_LT(run.maxGapMs, kMaxFrameGapMs);
}

INSTANTIATE_TEST_SUITE_P(Abuses, PlayerHostile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                           std::string name;
                           for (char ch : std::string(info.param.name)) name += std::isalnum(ch) ? ch : '_';
                           return name;
                         });

// A flood of packages logs a line each: the log file rotates at its limit and
// keeps the configured number of old files.
TEST(PlayerHostileLog, FloodKeepsTheLogUnderItsLimitWithOldFilesKept) {
  hostile::HostilePeer peer(Abuse::FloodPackages);
  constexpr uintmax_t kLimit = 256 * 1024;
  hostile::PlayerRun run = hostile::RunHostileClient(
      "socket", peer.address(), 60, {"--set", "LogMaxBytes=" + std::to_string(kLimit), "--set", "LogKeepFiles=2"});
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  namespace fs = std::filesystem;
  for (const std::string& path : {run.logPath, run.logPath + ".1", run.logPath + ".2"}) {
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_LE(fs::file_size(path), kLimit) << path;
  }
  EXPECT_FALSE(fs::exists(run.logPath + ".3"));
}

}  // namespace
