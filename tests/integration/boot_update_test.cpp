// The real player updating its content: a fresh boot, a kill at any point of
// an update, and a disk that refuses the bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <mutex>
#include <random>

#include "assets/support/http_servers.h"
#include "assets/support/release_check.h"
#include "assets/versions.h"
#include "boot_update_content.h"
#include "child_process.h"

using testing_support::ChildProcess;
using testsupport::Noise;
using testing_support::CountOf;
using testing_support::ProgramPath;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

std::string Player() { return ProgramPath("apps/bramblecrest/bramblecrest"); }

// The end of a long log, where a stalled boot shows why.
std::string Tail(const std::string& log) { return log.size() > 6000 ? log.substr(log.size() - 6000) : log; }

std::vector<std::string> Args(const TempDir& dir, const std::string& persistent, std::vector<std::string> content) {
  std::vector<std::string> args{"--headless", "--frames", "100000", "--persistent", persistent, "--data", dir.path()};
  args.insert(args.end(), content.begin(), content.end());
  return args;
}

// The update folder holds exactly the release folder's content (see release_check.h).
void ExpectMatchesServer(const std::string& dlc, const std::string& releaseVer) {
  EXPECT_EQ(testsupport::DifferencesFromRelease(dlc, std::string(std::filesystem::path(releaseVer).parent_path())),
            std::vector<std::string>{});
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

// A content server on loopback serving one of several builds, with faults
// drawn at random while `faulty` is set: cut bodies, errors, wrong bytes and
// slow answers.
class FlakyServer {
 public:
  explicit FlakyServer(unsigned seed) : rng_(seed), server_([this](const testsupport::FaultServer::Request& r) { return Answer(r); }) {}
  void Serve(const std::string& root, bool faulty) {
    std::lock_guard<std::mutex> g(lock_);
    root_ = root;
    faulty_ = faulty;
  }
  std::string url() const { return server_.url(""); }

 private:
  testsupport::FaultServer::Reply Answer(const testsupport::FaultServer::Request& r) {
    std::string root;
    bool faulty;
    unsigned draw, where;
    {
      std::lock_guard<std::mutex> g(lock_);
      root = root_;
      faulty = faulty_;
      draw = rng_() % 10;
      where = rng_();
    }
    const std::string path = root + "/" + r.path;
    if (!fs::exists(path)) return {404, "not here", -1, "", -1};
    auto reply = testsupport::FaultServer::Serve(testsupport::ReadFile(path), r);
    if (!faulty || reply.body.empty()) return reply;
    switch (draw) {
      case 0: reply.cutAfter = where % reply.body.size(); break;
      case 1: return {500, "busy", -1, "", -1};
      case 2: reply.body[where % reply.body.size()] ^= 0x41; break;
      case 3: std::this_thread::sleep_for(std::chrono::milliseconds(30)); break;
      default: break;
    }
    return reply;
  }

  std::mutex lock_;
  std::mt19937 rng_;
  std::string root_;
  bool faulty_ = false;
  testsupport::FaultServer server_;
};

// The device holds content version 1 (packaged); the server alternates
// between two later builds, each changing a 2 MB bundle and a small one, and
// misbehaves while the player is killed at random moments (up to twice a
// round, in the same persistent folder). After each round, one launch against
// the correct server must end with exactly the server's content, file by
// file, and report the version it serves. Bounded by rounds and by time.
TEST(BootUpdate, KilledAtRandomMomentsAgainstAFaultyServerEveryRelaunchEndsWithTheServersContent) {
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "v1", "--version 1", {{"Config/big.bytes", Noise(2 << 20, 1)}}), "");
  for (int v : {2, 3})
    ASSERT_EQ(testing_support::BuildBootContent(dir / ("v" + std::to_string(v)), "--version " + std::to_string(v),
                                                {{"Config/big.bytes", Noise(2 << 20, v)},
                                                 {"UI/Common/style.json", "{\"size\":" + std::to_string(20 + v) + "}\n"}}),
              "");
  const char* kMilestones[] = {"", "", "Request Copy", "服务器版本URL:", "开始下载:", "Msg:下载中", "更新本地版本信息"};
  std::random_device rd;
  const unsigned seed = rd();
  std::mt19937 rng(seed);
  FlakyServer server(seed);
  std::vector<std::string> content{"--streaming", dir / "v1/packaged", "--content-url", server.url()};
  const std::string persistent = dir / "persistent";
  const auto budget = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int runs = 0;
  for (int round = 0; round < 8 && std::chrono::steady_clock::now() < budget; ++round) {
    const int version = 2 + round % 2;
    const std::string release = dir / ("v" + std::to_string(version));
    const int kills = 1 + static_cast<int>(rng() % 2);
    for (int k = 0; k < kills; ++k) {
      // A moment anywhere in the first 300 ms, or shortly after a step of the update begins.
      const char* milestone = kMilestones[rng() % std::size(kMilestones)];
      const int delayMs = static_cast<int>(rng() % (milestone[0] ? 60 : 300));
      SCOPED_TRACE(::testing::Message() << "seed " << seed << ", round " << round << ": kill " << k << " " << delayMs
                                        << " ms after \"" << (milestone[0] ? milestone : "start") << "\"");
      server.Serve(release, true);
      ChildProcess p(Player(), Args(dir, persistent, content), dir / ("kill" + std::to_string(runs++) + ".txt"));
      if (milestone[0]) p.WaitForOutput(milestone, std::chrono::seconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      p.Signal(SIGKILL);
      p.Wait();
    }
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", round " << round << ": relaunch against v" << version);
    server.Serve(release, false);
    ChildProcess again(Player(), Args(dir, persistent, content), dir / ("again" + std::to_string(runs++) + ".txt"));
    ASSERT_TRUE(again.WaitForOutput("boot: game done", std::chrono::seconds(15))) << Tail(again.Output());
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(), 0);
    const std::string out = again.Output();
    EXPECT_NE(out.find("update: content version " + std::to_string(version)), std::string::npos) << Tail(out);
    EXPECT_EQ(out.find("cannot open"), std::string::npos) << Tail(out);
    ExpectMatchesServer(persistent + "/DLC/", release + "/zr_windows_release/ver");
  }
}

// A file-size limit with the signal's default action (the player is not told
// to ignore it): the copy, the download and the merge each end in DickFull
// instead of SIGXFSZ, leave no half-written "res", and a launch without the
// limit ends with the server's content.
TEST(BootUpdate, FileSizeLimitRaisesDickFullInEveryWritingStep) {
  struct Case {
    const char* step;
    bool packaged;   // the big bundle ships in the package (copied first)
    bool installed;  // the package was installed by an earlier launch without the limit
  } cases[] = {{"copy", true, false}, {"download", false, false}, {"merge", true, true}};
  TempDir dir;
  ASSERT_EQ(testing_support::BuildBootContent(dir / "v1", "--version 1", {{"Config/big.bytes", Noise(600000, 3)}}), "");
  ASSERT_EQ(testing_support::BuildBootContent(dir / "v2", "--version 2",
                                              {{"Config/big.bytes", Noise(600000, 3)}, {"UI/Common/style.json", "{\"size\":9}\n"}}),
            "");
  fs::create_directories(dir / "nopackage");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const std::string persistent = dir / (std::string("p-") + c.step);
    std::vector<std::string> content{"--streaming", c.packaged ? dir / "v1/packaged" : dir / "nopackage", "--content-url",
                                     c.installed ? dir / "v2" : dir / "v1"};
    if (c.installed) {
      std::vector<std::string> first{"--streaming", dir / "v1/packaged", "--content-url", dir / "v1"};
      ChildProcess p(Player(), Args(dir, persistent, first), dir / (std::string("install-") + c.step + ".txt"));
      ASSERT_TRUE(p.WaitForOutput("boot: game done", std::chrono::seconds(10))) << p.Output();
      p.Signal(SIGTERM);
      p.Wait();
    }
    // The child inherits the limit; the test process gets its own back at once.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 256 * 1024;
    setrlimit(RLIMIT_FSIZE, &limited);
    ChildProcess p(Player(), Args(dir, persistent, content), dir / (std::string("limited-") + c.step + ".txt"));
    setrlimit(RLIMIT_FSIZE, &saved);

    ASSERT_TRUE(p.WaitForOutput("update: DickFull", std::chrono::seconds(10))) << Tail(p.Output());
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0);  // not 128 + SIGXFSZ
    const std::string out = p.Output();
    EXPECT_EQ(out.find("boot: update done"), std::string::npos) << Tail(out);
    EXPECT_FALSE(fs::exists(persistent + "/DLC/res.part"));

    ChildProcess again(Player(), Args(dir, persistent, content), dir / (std::string("again-") + c.step + ".txt"));
    ASSERT_TRUE(again.WaitForOutput("boot: game done", std::chrono::seconds(10))) << Tail(again.Output());
    again.Signal(SIGTERM);
    EXPECT_EQ(again.Wait(), 0);
    ExpectMatchesServer(persistent + "/DLC/", content[3] + "/zr_windows_release/ver");
  }
}

}  // namespace
