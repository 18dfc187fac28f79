/*
 * Runs the Downloader against real HTTP servers on the local machine and checks the files on disk,
 * the callbacks and, with FaultServer, the requests that arrived. A fixture test queues files with
 * Add, calls StartDownload, then steps the player until onFinished has been counted. Bytes collect
 * in a temporary file named by the content's hash, beside the final one, and most tests turn on
 * when that file is kept, continued or thrown away. FaultServer handlers run on server threads, so
 * they share only atomics and data that stays unchanged while the server runs. The last two tests
 * need no server: they cover the display texts and the network monitor.
 */
#include "assets/downloader.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "assets/file_hash.h"
#include "assets/network_monitor.h"
#include "assets/support/http_servers.h"
#include "assets/support/temp_dir.h"
#include "engine/player.h"

namespace {

namespace fs = std::filesystem;
using testsupport::FaultServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using vesk::Downloader;

// Makes repeatable bytes that differ by seed. The i >> 9 term changes the pattern every 512 bytes,
// so misplaced blocks alter the content: with seed 1, byte 0 is 7 and byte 512 is 8, where without
// the term both would be 7.
std::string Content(size_t size, unsigned seed) {
  std::string s(size, '\0');
  for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xff);
  return s;
}

// Serves both as the hash a download is listed with and as the name its temporary file is expected
// to have.
std::string Hash(const std::string& bytes) { return vesk::HashText(vesk::Crc32(bytes)); }

class DownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerOptions options;
    options.folders = {tmp / "data", tmp / "assets", tmp / "persist"};
    player = std::make_unique<engine::Player>(options);
    node = engine::Node::Create("Updater");
    downloader = node->AddComponent<Downloader>();
    // Short pauses keep retries quick here; the growth itself is the same.
    downloader->retryDelayMin = 0.01;
    downloader->retryDelayMax = 0.05;
    downloader->onFinished = [this] { ++finished; };
    downloader->onUpdate = [this](int64_t received, int64_t total, int64_t) {
      lastReceived = received;
      lastTotal = total;
    };
    downloader->onDiskFull = [this](const std::string& path) { diskFull = path; };
    save = tmp / "DLC";
  }
  // Ends the player while everything the callbacks write to still exists. Members are destroyed in
  // reverse order, so otherwise diskFull and save would be gone before the player.
  void TearDown() override { player.reset(); }

  // Frames in real time until `done` or 30 s.
  template <class F>
  bool RunUntil(F done) {
    // The limit is wall-clock time, so a stalled download fails the test instead of hanging it.
    // The condition is evaluated once more on return, so it must tolerate an extra call after it
    // has become true.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
      player->Step(1);
      // Stepping takes almost no real time, while the servers need some, so each frame is followed
      // by a short sleep.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // Nothing resets finished here. A test that downloads twice must set it to 0 first, or this
  // returns at once.
  bool RunToEnd() { return RunUntil([this] { return finished > 0; }); }
  void RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      player->Step(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // Hash and length both come from bytes, so the download can only complete if the server delivers
  // exactly these.
  void Add(const std::string& url, const std::string& name, const std::string& bytes) {
    downloader->AddDownload(url, name, save + "/" + name, Hash(bytes), static_cast<int64_t>(bytes.size()));
  }

  TempDir tmp;
  std::unique_ptr<engine::Player> player;
  engine::Node* node = nullptr;
  Downloader* downloader = nullptr;
  std::string save;
  int finished = 0;
  // Starting at -1 tells "onUpdate was never called" apart from a real report of 0.
  int64_t lastReceived = -1, lastTotal = -1;
  std::string diskFull;
};

TEST_F(DownloaderTest, FetchesThreeFilesFromNginx) {
  // Covers a file at the top level, one in a subfolder with an uneven length, and one of a single
  // byte.
  const std::vector<std::pair<std::string, std::string>> files{
      {"ui_main.content", Content(300 * 1024, 1)}, {"lua/game.content", Content(1024 * 1024 + 17, 2)}, {"tiny", "x"}};
  for (const auto& [name, bytes] : files) WriteFile(tmp / ("www/zr_android_release_new/" + name), bytes);
  testsupport::NginxServer nginx(tmp / "www", tmp / "nginx");
  ASSERT_TRUE(nginx.running());
  for (const auto& [name, bytes] : files) Add(nginx.url("zr_android_release_new/" + name), name, bytes);
  EXPECT_EQ(downloader->size(), 300 * 1024 + 1024 * 1024 + 17 + 1);
  ASSERT_EQ(downloader->downloads().size(), 3u);
  EXPECT_EQ(downloader->downloads()[1].tempPath, save + "/lua/" + Hash(files[1].second));

  downloader->StartDownload();
  ASSERT_TRUE(RunToEnd());
  // A few more frames give a second onFinished call the chance to show up before the count is
  // checked.
  player->Step(5);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(lastReceived, downloader->size());
  EXPECT_EQ(lastTotal, downloader->size());
  for (const auto& [name, bytes] : files) {
    EXPECT_EQ(ReadFile(save + "/" + name), bytes) << name;
    // For a name without a folder, parent_path is empty and the path gets a double slash, which
    // the file system reads as one.
    EXPECT_FALSE(fs::exists(save + "/" + fs::path(name).parent_path().string() + "/" + Hash(bytes))) << name;
  }
}

TEST_F(DownloaderTest, CutTransferResumesWithRangeFromTheBytesHeld) {
  const std::string bytes = Content(200 * 1024, 3);
  std::atomic<int> calls{0};
  FaultServer server([&](const FaultServer::Request& r) {
    auto reply = FaultServer::Serve(bytes, r);
    // Only the first reply is cut. It still announces all 204800 bytes but closes after 81920, so
    // the client must ask for the rest from offset 81920.
    if (calls++ == 0) reply.cutAfter = 80 * 1024;
    return reply;
  });
  Add(server.url("big.content"), "big.content", bytes);
  downloader->StartDownload();
  ASSERT_TRUE(RunToEnd());
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  // A rangeStart of -1 means the request had no Range header and asked for the whole file.
  EXPECT_EQ(requests[0].rangeStart, -1);
  EXPECT_EQ(requests[1].rangeStart, 80 * 1024);
  EXPECT_EQ(ReadFile(save + "/big.content"), bytes);
}

TEST_F(DownloaderTest, HeldTemporaryFileIsContinuedAndStaleOnesAreDeleted) {
  const std::string bytes = Content(50 * 1024, 4);
  const std::string held = save + "/" + Hash(bytes);
  // Has to be in place before Add, because size() is checked before the download starts and
  // already leaves out the held bytes: 51200 - 1000 = 50200.
  WriteFile(held, bytes.substr(0, 1000));
  WriteFile(save + "/deadbeef", "part of a file the server no longer lists");
  WriteFile(save + "/keep.content", "not a temporary file");
  FaultServer server([&](const FaultServer::Request& r) { return FaultServer::Serve(bytes, r); });
  Add(server.url("f.content"), "f.content", bytes);
  EXPECT_EQ(downloader->size(), static_cast<int64_t>(bytes.size()) - 1000);
  downloader->StartDownload();
  // No frame has been stepped yet, so the stale file must be gone by the time StartDownload
  // returns.
  EXPECT_FALSE(fs::exists(save + "/deadbeef"));
  EXPECT_TRUE(fs::exists(save + "/keep.content"));
  ASSERT_TRUE(RunToEnd());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].rangeStart, 1000);
  EXPECT_EQ(ReadFile(save + "/f.content"), bytes);
}

TEST_F(DownloaderTest, WrongBytesAreDiscardedAndFetchedAgain) {
  const std::string bytes = Content(64 * 1024, 5);
  std::atomic<int> calls{0};
  FaultServer server([&](const FaultServer::Request& r) {
    // The length check alone would accept this reply; only the hash shows that the bytes are
    // wrong.
    if (calls++ == 0) return FaultServer::Serve(Content(64 * 1024, 6), r);  // same length, other bytes
    return FaultServer::Serve(bytes, r);
  });
  Add(server.url("f.content"), "f.content", bytes);
  downloader->StartDownload();
  ASSERT_TRUE(RunToEnd());
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].rangeStart, -1);  // the bad bytes were not continued
  EXPECT_EQ(ReadFile(save + "/f.content"), bytes);
}

TEST_F(DownloaderTest, ServerErrorsAreRetriedUntilItServes) {
  const std::string bytes = Content(10 * 1024, 7);
  std::atomic<int> calls{0};
  FaultServer server([&](const FaultServer::Request& r) {
    // Requests 1 to 3 get a 500, 4 and 5 a 404, and the sixth the content, which is why six
    // requests are expected below.
    int n = calls++;
    if (n < 3) return FaultServer::Reply{500, "broken", -1, "", -1};
    if (n < 5) return FaultServer::Reply{404, "not yet", -1, "", -1};
    return FaultServer::Serve(bytes, r);
  });
  Add(server.url("f.content"), "f.content", bytes);
  downloader->StartDownload();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(server.requests().size(), 6u);
  EXPECT_EQ(ReadFile(save + "/f.content"), bytes);
  EXPECT_FALSE(fs::exists(save + "/" + Hash(bytes)));  // error bodies never reached the file
}

TEST_F(DownloaderTest, AtMostThreeTransfersRunAtOnce) {
  std::atomic<int> running{0}, peak{0};
  std::vector<std::string> contents;
  for (unsigned i = 0; i < 7; ++i) contents.push_back(Content(4096, 10 + i));
  FaultServer server([&](const FaultServer::Request& r) {
    int now = ++running;
    // Raises peak to now without overwriting a higher value from another thread. A failed exchange
    // reloads p: with now at 3, finding 2 tries again, finding 3 ends the loop.
    for (int p = peak; now > p && !peak.compare_exchange_weak(p, now);) {
    }
    // Holds each request open long enough for others to overlap it. With instant replies the peak
    // might stay at 1 and the lower bound below would fail.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The count drops before the reply goes out, so it can lag below the client's number of open
    // transfers but not exceed it.
    --running;
    // Answer strips one leading slash, and the one passed to url() below is still there, so
    // substr(1) leaves just the index.
    return FaultServer::Serve(contents[std::stoul(r.path.substr(1))], r);
  });
  for (size_t i = 0; i < contents.size(); ++i) Add(server.url("/" + std::to_string(i)), "f" + std::to_string(i), contents[i]);
  downloader->StartDownload();
  ASSERT_TRUE(RunToEnd());
  EXPECT_LE(peak.load(), 3);
  EXPECT_GE(peak.load(), 2);
  for (size_t i = 0; i < contents.size(); ++i) EXPECT_EQ(ReadFile(save + "/f" + std::to_string(i)), contents[i]);
}

TEST_F(DownloaderTest, StopHaltsAndRestartContinues) {
  const std::string bytes = Content(8192, 20);
  FaultServer server([&](const FaultServer::Request& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return FaultServer::Serve(bytes, r);
  });
  Add(server.url("f.content"), "f.content", bytes);
  downloader->StartDownload();
  downloader->Stop();
  EXPECT_FALSE(downloader->isDownloading());
  // At least 150 * 2 ms = 300 ms pass against the server's 200 ms, so an answer arriving after
  // Stop would have been noticed.
  RunFrames(150);  // longer than the server takes to answer
  EXPECT_EQ(finished, 0);
  EXPECT_FALSE(fs::exists(save + "/f.content"));
  downloader->Restart();
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(ReadFile(save + "/f.content"), bytes);
}

// The disk refuses bytes past a size limit: reported once, no endless retry.
TEST_F(DownloaderTest, FullDiskStopsAndIsReported) {
  const std::string bytes = Content(512 * 1024, 8);
  WriteFile(tmp / "www/big.content", bytes);
  // nginx is a process of its own, started before the fork, so it keeps serving the child and is
  // not bound by the child's size limit.
  testsupport::NginxServer nginx(tmp / "www", tmp / "nginx");
  ASSERT_TRUE(nginx.running());
  // The file size limit holds for a whole process, and lowering the hard limit cannot be undone
  // without privileges, so the download runs in a child and the parent stays unaffected.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal kills the process that writes past the limit. Ignored, the write
    // fails with an error that the downloader can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{128 * 1024, 128 * 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    int reports = 0;
    std::string where;
    downloader->onDiskFull = [&](const std::string& path) {
      ++reports;
      where = path;
    };
    Add(nginx.url("big.content"), "big.content", bytes);
    downloader->StartDownload();
    bool reported = RunUntil([&] { return reports > 0 || finished > 0; });
    // Nothing more happens until Restart: no retry against the full disk.
    RunFrames(100);
    bool ok = reported && reports == 1 && finished == 0 && !downloader->isDownloading() &&
              where == save + "/" + Hash(bytes) && fs::file_size(where) <= 128 * 1024;
    // Leaves without running destructors, which would stop nginx and remove the temporary folder
    // while the parent still uses them. The exit code is the child's only way to report its
    // result.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // WEXITSTATUS means something only if the child exited by itself, so a child killed by a signal
  // must fail here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// An empty content file has nothing to fetch, and must still arrive.
TEST_F(DownloaderTest, EmptyFileArrivesBesideOthers) {
  const std::string bytes = Content(20 * 1024, 9);
  FaultServer server([&](const FaultServer::Request& r) { return FaultServer::Serve(r.path == "empty.cfg" ? "" : bytes, r); });
  Add(server.url("empty.cfg"), "empty.cfg", "");
  Add(server.url("f.content"), "f.content", bytes);
  downloader->StartDownload();
  ASSERT_TRUE(RunToEnd());
  EXPECT_TRUE(fs::exists(save + "/empty.cfg"));
  EXPECT_EQ(fs::file_size(save + "/empty.cfg"), 0u);
  EXPECT_EQ(ReadFile(save + "/f.content"), bytes);
  // Even an empty file has a hash and thus a temporary name, which must not be left behind.
  EXPECT_FALSE(fs::exists(save + "/" + Hash("")));
}

// A body longer than the listed length, or one that never ends, is cut at
// the listed length and the file is fetched again: the temporary file never
// grows past the length, whatever the server sends.
TEST_F(DownloaderTest, BodyPastTheListedLengthIsCutThereAndFetchedAgain) {
  const std::string bytes = Content(256 * 1024, 10);
  for (bool endless : {true, false}) {
    SCOPED_TRACE(endless ? "endless body" : "longer body");
    const std::string name = endless ? "endless.content" : "longer.content";
    // Adding the name gives each round its own content, hash and temporary file, so the second
    // cannot profit from the first.
    const std::string listed = bytes + name;
    std::atomic<int> calls{0};
    FaultServer server([&](const FaultServer::Request& r) {
      auto reply = FaultServer::Serve(listed, r);
      if (calls++ > 0) return reply;
      // The body begins with the correct bytes, so cutting it at the listed length would leave a
      // file with the right hash. The test still demands that the file be fetched again from the
      // start.
      reply.body = listed + Content(1 << 20, 11);
      reply.endless = endless;
      return reply;
    });
    // Both rounds share one downloader. Without this reset the second RunUntil would end at once
    // on the first round's count.
    finished = 0;
    downloader->Clear();
    Add(server.url(name), name, listed);
    downloader->StartDownload();
    const std::string temp = save + "/" + Hash(listed);
    uintmax_t largest = 0;
    // Samples the temporary file after every frame and keeps the largest size seen, since the file
    // is gone by the end. A missing file only sets ec and is skipped. Growing past the limit ends
    // the wait early, so an endless body fails quickly.
    ASSERT_TRUE(RunUntil([&] {
      std::error_code ec;
      uintmax_t size = fs::file_size(temp, ec);
      if (!ec) largest = std::max(largest, size);
      return finished > 0 || largest > listed.size();
    }));
    EXPECT_LE(largest, listed.size());
    EXPECT_EQ(ReadFile(save + "/" + name), listed);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].rangeStart, -1);  // what came first was thrown away
  }
}

TEST(DownloaderText, DisplaySizesAndSpeeds) {
  struct Case {
    double value;
    const char* size;
    const char* speed;
  } cases[] = {
      {3 * 1048576.0, "3.00MB", "3.00MB/s"},
      {1536, "1.00KB", "1.50KB/s"},  // sizes in whole kilobytes, speeds not
      {1023, "1023.00B", "1023.00B/s"},
      {0, "0.00B", "0.00B/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Downloader::GetDisplaySize(static_cast<int64_t>(c.value)), c.size);
    EXPECT_EQ(Downloader::GetDisplaySpeed(c.value), c.speed);
  }
}

// Keeps every report in order, so a repeated one shows up as well as a missing one.
class Listener : public vesk::INetworkMonitorListener {
 public:
  void OnReachablityChanged(engine::NetworkReachability r) override { seen.push_back(r); }
  std::vector<engine::NetworkReachability> seen;
};

TEST(NetworkMonitor, ReportsChangesOnlyAtItsSamples) {
  TempDir tmp;
  engine::PlayerOptions options;
  options.folders = {tmp / "d", tmp / "a", tmp / "p"};
  engine::Player player(options);
  using R = engine::NetworkReachability;
  // Set before the monitor exists, so this state is its starting point and not a change to report.
  player.application().SetReachabilityOverride(R::ReachableViaLocalAreaNetwork);
  Listener listener;
  auto* monitor = engine::Node::Create("Monitor")->AddComponent<vesk::NetworkMonitor>();
  monitor->listener = &listener;
  player.Step(40);  // over half a second of simulated time, nothing changed
  EXPECT_TRUE(listener.seen.empty());
  player.application().SetReachabilityOverride(R::ReachableViaCarrierDataNetwork);
  // These two frames must fall between two samples. Altering the number of steps before them can
  // move a sample into this gap and break the check below.
  player.Step(2);
  EXPECT_TRUE(listener.seen.empty());  // not yet sampled
  player.Step(40);
  player.application().SetReachabilityOverride(R::NotReachable);
  player.Step(40);
  EXPECT_EQ(listener.seen, (std::vector<R>{R::ReachableViaCarrierDataNetwork, R::NotReachable}));
}

}  // namespace
