// The real player updating its content: a fresh boot, a kill at any point of
// an update, and a disk that refuses the bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <random>

#include "assets/support/http_servers.h"
#include "assets/versions.h"
#include "boot_update_content.h"
#include "child_process.h"

using testing_support::ChildProcess;
using testing_support::CountOf;
using testing_support::ProgramPath;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

std::string Player() { return ProgramPath("apps/bramblecrest/bramblecrest"); }

std::string Noise(size_t size, uint32_t seed) {
  std::string s(size, '\0');
  uint32_t x = seed | 1;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

// The end of a long log, where a stalled boot shows why.
std::string Tail(const std::string& log) { return log.size() > 6000 ? log.substr(log.size() - 6000) : log; }

std::vector<std::string> Args(const TempDir& dir, const std::string& persistent, std::vector<std::string> content) {
  std::vector<std::string> args{"--headless", "--frames", "100000", "--persistent", persistent, "--data", dir.path()};
  args.insert(args.end(), content.begin(), content.end());
  return args;
}

// Every file the release folder lists is in the update folder, loose or
// packed, with its listed length and hash, and the list is the server's.
void ExpectMatchesServer(const std::string& dlc, const std::string& releaseVer) {
  int32_t version = 0;
  std::vector<vesk::VFile> server;
  std::string error;
  ASSERT_TRUE(vesk::Versions::ReadVersions(releaseVer, &version, &server, &error)) << error;
  vesk::Versions::Reset();
  ASSERT_TRUE(vesk::Versions::LoadDisk(dlc + "res"));
  for (size_t i = 1; i < server.size(); ++i)
    EXPECT_FALSE(vesk::Versions::IsNew(dlc + server[i].name, server[i].len, server[i].hash)) << server[i].name;
  EXPECT_EQ(vesk::Versions::LoadVersion(dlc + "ver"), version);
  vesk::Versions::Reset();
}

TEST(BootUpdate, FreshPersistentFolderBootsThroughTheUpdaterFromFileContent) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 4"), "");
  ChildProcess p(Player(), Args(dir, dir / "persistent", testing_support::ContentArgs(dir / "content")), dir / "out.txt");
  ASSERT_TRUE(p.WaitForOutput("boot: game done", std::chrono::seconds(10))) << p.Output();
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 0);
  std::string out = p.Output();
  for (const char* phase : {"update", "assets", "scripts", "game"})
    EXPECT_EQ(CountOf(out, std::string("boot: ") + phase + " done in "), 1) << phase << "\n" << out;
  EXPECT_NE(out.find("V1:-1,V2:4"), std::string::npos) << out;
  EXPECT_NE(out.find("update: content version 4"), std::string::npos) << out;
  EXPECT_NE(out.find("update: content is up to date"), std::string::npos) << out;
  // A plain folder given as --content-url is read as file:// content.
  EXPECT_NE(out.find("服务器版本URL:file://" + (dir / "content/zr_windows_release/ver")), std::string::npos) << out;
  ExpectMatchesServer(dir / "persistent/DLC/", dir / "content/zr_windows_release/ver");
}

// The device holds content version 1 (packaged); the server has version 2,
// with a changed 2 MB bundle. The player is killed at a random point of the
// update, then launched again, and must end with the server's content.
TEST(BootUpdate, KillAtAnyPointOfTheUpdateThenRelaunchEndsWithTheServersContent) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "v1", "--version 1", {{"Config/big.bytes", Noise(2 << 20, 1)}}), "");
  ASSERT_EQ(testing_support::BuildBootContent(dir / "v2", "--version 2", {{"Config/big.bytes", Noise(2 << 20, 2)}}), "");
  testsupport::NginxServer nginx(dir / "v2", dir / "nginx");
  ASSERT_TRUE(nginx.running());
  std::vector<std::string> content{"--streaming", dir / "v1/packaged", "--content-url", nginx.url("")};

  const char* milestones[] = {"Request Copy", "UpdateCopy:", "服务器版本URL:", "开始下载:", "Msg:下载中", "更新本地版本信息"};
  std::random_device rd;
  const unsigned seed = rd();
  std::mt19937 rng(seed);
  for (int round = 0; round < 4; ++round) {
    // Fresh folders and output files each round: a file of the round before
    // could be read before the new child has truncated it.
    const std::string persistent = dir / ("p" + std::to_string(round));
    const char* milestone = milestones[rng() % std::size(milestones)];
    const int delayMs = static_cast<int>(rng() % 40);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", round " << round << ": kill " << delayMs << " ms after \""
                                      << milestone << "\"");
    {
      ChildProcess first(Player(), Args(dir, persistent, content), dir / ("first" + std::to_string(round) + ".txt"));
      first.WaitForOutput(milestone, std::chrono::seconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      first.Signal(SIGKILL);
      first.Wait();
    }
    ChildProcess again(Player(), Args(dir, persistent, content), dir / ("again" + std::to_string(round) + ".txt"));
    ASSERT_TRUE(again.WaitForOutput("boot: game done", std::chrono::seconds(10))) << Tail(again.Output());
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(), 0);
    ExpectMatchesServer(persistent + "/DLC/", dir / "v2/zr_windows_release/ver");
  }
}

// Writes past a file size limit fail with EFBIG: the update stops with the
// storage prompt instead of retrying against the full disk.
TEST(BootUpdate, DiskRefusingTheDownloadRaisesDickFull) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "content", "--version 3", {{"Config/big.bytes", Noise(600000, 3)}}), "");
  fs::create_directories(dir / "nopackage");
  std::vector<std::string> content{"--streaming", dir / "nopackage", "--content-url", dir / "content"};

  // The child inherits the limit and the ignored signal; the test process gets its own back at once.
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = 256 * 1024;
  auto previous = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  ChildProcess p(Player(), Args(dir, dir / "persistent", content), dir / "out.txt");
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, previous);

  ASSERT_TRUE(p.WaitForOutput("update: DickFull", std::chrono::seconds(10))) << p.Output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  p.Signal(SIGTERM);
  EXPECT_EQ(p.Wait(), 0);
  std::string out = p.Output();
  EXPECT_EQ(CountOf(out, "update: DickFull"), 1) << out;
  EXPECT_EQ(out.find("boot: update done"), std::string::npos) << out;
  EXPECT_NE(out.find("download: cannot write"), std::string::npos) << out;
}

}  // namespace
