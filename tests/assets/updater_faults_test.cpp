// The updater against a content server that cuts, corrupts, fails and stalls.
#include <atomic>
#include <map>
#include <mutex>

#include "assets/support/http_servers.h"
#include "updater_fixture.h"

namespace updater_test {
namespace {

using testsupport::FaultServer;
using testsupport::ReadFile;
using testsupport::WriteFile;
using R = engine::NetworkReachability;

// The path as the server's handler sees it, without a leading slash; joined to tmp/v1 it also
// names the file on disk.
constexpr const char* kRes = "zr_windows_release/res";

FaultServer::Reply Status(int status, std::string body) {
  FaultServer::Reply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Content with a 600 KB bundle, served from tmp/v1; no packaged content, so
// the device lacks the packed file and fetches it whole.
class UpdaterFaults : public UpdaterTest {
 protected:
  using Fault = std::function<std::optional<FaultServer::Reply>(const FaultServer::Request&, int nth)>;

  void SetUp() override {
    UpdaterTest::SetUp();
    // Has to be written before the build, which packs it into the "res" that the transfers below
    // cut and corrupt.
    WriteFile(tmp / "src/Config/big.bytes", Noise(600000, 7));
    Build("v1", "--version 3");
    res = ReadFile(tmp / ("v1/" + std::string(kRes)));
    server = std::make_unique<FaultServer>([this](const FaultServer::Request& r) { return Answer(r); });
  }
  // The gate opens first because a connection thread may still be waiting on it, and the server's
  // destructor waits for its connections. The server goes last, after the base class has shut down
  // its side.
  void TearDown() override {
    gateOpen = true;
    UpdaterTest::TearDown();
    server.reset();
  }
  // Runs on the server's connection threads. `nth` counts the requests for one path from 1, so a
  // fault can hit the first try and spare the retry. The lock covers only the counter: a fault
  // that blocks must not hold up requests on other connections.
  FaultServer::Reply Answer(const FaultServer::Request& r) {
    int nth;
    {
      std::lock_guard<std::mutex> g(lock);
      nth = ++seen[r.path];
    }
    // A fault that returns nullopt leaves the request to the normal reply from tmp/v1.
    if (fault)
      if (auto reply = fault(r, nth)) return *reply;
    std::string path = tmp / ("v1/" + r.path);
    if (!fs::exists(path)) return Status(404, "not here");
    return FaultServer::Serve(ReadFile(path), r);
  }
  void LaunchAgainstServer() { Launch(tmp / "nopackage", "http://127.0.0.1:" + std::to_string(server->port()) + "/"); }
  std::vector<FaultServer::Request> RequestsFor(const std::string& path) const {
    std::vector<FaultServer::Request> out;
    for (const auto& r : server->requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  void ExpectCompleteAndClean() {
    EXPECT_EQ(ReadFile(Dlc() + "res"), res);
    ExpectMatchesServer("v1/zr_windows_release");
    // A partial download is kept under its hash, a name of eight characters, so a name of that
    // length here means one was left behind.
    for (const auto& e : fs::directory_iterator(Dlc())) EXPECT_NE(e.path().filename().string().size(), 8u) << e.path();
  }
  // The first request for the packed file waits until the gate opens.
  void HoldFirstPackedFileRequest() {
    // Only request number 1 for the packed file is held; the list and later requests for "res" are
    // answered at once, so a resumed download does not depend on the gate.
    fault = [this](const FaultServer::Request& r, int nth) -> std::optional<FaultServer::Reply> {
      if (r.path != kRes || nth != 1) return std::nullopt;
      while (!gateOpen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      auto reply = FaultServer::Serve(res, r);
      // Even once the gate opens, this reply carries just a third of the file (200000 bytes of
      // 600000), so the update can't finish without a further request.
      reply.cutAfter = static_cast<int64_t>(res.size() / 3);
      return reply;
    };
  }

  // Filled in SetUp and only read afterwards, so the connection threads use it without the lock.
  std::string res;
  std::unique_ptr<FaultServer> server;
  // Read by connection threads without the lock, so tests set it before they launch the updater.
  Fault fault;
  std::mutex lock;
  std::map<std::string, int> seen;  // guarded by lock
  // Atomic because the test's thread sets it while a connection thread polls it.
  std::atomic<bool> gateOpen{false};
};

struct FaultCase {
  const char* name;
  std::function<std::optional<FaultServer::Reply>(const std::string& res, const FaultServer::Request&, int nth)> reply;
  // Gets the packed file's requests in the order the server recorded them, and the full size of
  // "res".
  std::function<void(const std::vector<FaultServer::Request>&, size_t size)> check;
};

class TransferFaults : public UpdaterFaults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(TransferFaults, AreSurvivedWithNothingLost) {
  const FaultCase& c = GetParam();
  fault = [this, &c](const FaultServer::Request& r, int nth) -> std::optional<FaultServer::Reply> {
    if (r.path != kRes) return std::nullopt;
    return c.reply(res, r, nth);
  };
  LaunchAgainstServer();
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(Fetched(), std::vector<std::string>{"res"});
  // The exact list shows that the faults were retried silently: no failure event reached the game.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{Events::UpdateSuccess, Events::StartApp}));
  ExpectCompleteAndClean();
  c.check(RequestsFor(kRes), res.size());
}

INSTANTIATE_TEST_SUITE_P(
    Server, TransferFaults,
    ::testing::Values(
        FaultCase{"cut_half_way",
                  [](const std::string& res, const FaultServer::Request& r, int nth) -> std::optional<FaultServer::Reply> {
                    if (nth != 1) return std::nullopt;
                    auto reply = FaultServer::Serve(res, r);
                    // With a file of 600000 bytes the connection closes after 300000, and the next
                    // request must start at offset 300000.
                    reply.cutAfter = static_cast<int64_t>(res.size() / 2);
                    return reply;
                  },
                  [](const std::vector<FaultServer::Request>& requests, size_t size) {
                    ASSERT_EQ(requests.size(), 2u);
                    EXPECT_EQ(requests[1].rangeStart, static_cast<int64_t>(size / 2));  // continued, not restarted
                  }},
        FaultCase{"wrong_crc",
                  [](const std::string& res, const FaultServer::Request& r, int nth) -> std::optional<FaultServer::Reply> {
                    if (nth != 1) return std::nullopt;
                    auto reply = FaultServer::Serve(res, r);
                    // Flips bits in one byte and keeps the length, so the size looks right and
                    // only the checksum can tell.
                    reply.body[reply.body.size() / 2] ^= 0x5a;
                    return reply;
                  },
                  [](const std::vector<FaultServer::Request>& requests, size_t) {
                    ASSERT_EQ(requests.size(), 2u);
                    // -1 means the request carried no Range, so the file is fetched again from its
                    // first byte.
                    EXPECT_EQ(requests[1].rangeStart, -1);  // the bad bytes were thrown away
                  }},
        FaultCase{"errors_for_a_while",
                  [](const std::string&, const FaultServer::Request&, int nth) -> std::optional<FaultServer::Reply> {
                    // Requests 1 to 3 get 500, 4 and 5 get 404, and the sixth gets the file, hence
                    // the six requests expected below. Unlike a 404 for the version list, one for
                    // the packed file does not end in UpdateFail.
                    if (nth <= 3) return Status(500, "busy");
                    if (nth <= 5) return Status(404, "not yet");
                    return std::nullopt;
                  },
                  [](const std::vector<FaultServer::Request>& requests, size_t) { EXPECT_EQ(requests.size(), 6u); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdaterFaults, FailedServerListKeepsTheLocalListAndRetryFetchesIt) {
  const std::string prior = "old list";
  WriteFile(Dlc() + "ver", prior);
  fault = [](const FaultServer::Request& r, int nth) -> std::optional<FaultServer::Reply> {
    // Only the first list request fails, so the retry below receives the real list.
    if (r.path == "zr_windows_release/ver" && nth == 1) return Status(404, "<html>404 Not Found</html>");
    return std::nullopt;
  };
  LaunchAgainstServer();
  ASSERT_TRUE(RunUntil([&] { return Count(Events::UpdateFail) > 0; }));
  EXPECT_GE(LogIndex("获取服务器版本失败："), 0);
  // Extra frames show that the updater stays at this step until RetryUpdate arrives.
  RunFrames(20);
  EXPECT_FALSE(Finished());
  EXPECT_EQ(updater->step(), vesk::Updater::Step::Versions);
  EXPECT_EQ(ReadFile(Dlc() + "ver"), prior);  // an error page never replaces the list

  AppMgr::EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(Events::RetryUpdate, 0.0));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  auto ids = Ids();
  EXPECT_EQ(ids, (std::vector<uint32_t>{Events::UpdateFail, Events::ResumeUpdate, Events::UpdateSuccess, Events::StartApp}));
  ExpectCompleteAndClean();
}

TEST_F(UpdaterFaults, LosingTheNetworkStopsTheDownloadAndItsReturnResumesIt) {
  HoldFirstPackedFileRequest();
  LaunchAgainstServer();
  // The request is recorded while its reply is still held, so the transfer is known to be under
  // way when the network goes.
  ASSERT_TRUE(RunUntil([&] { return !RequestsFor(kRes).empty(); }));
  EXPECT_EQ(updater->step(), vesk::Updater::Step::Download);

  player->application().SetReachabilityOverride(R::NotReachable);
  ASSERT_TRUE(RunUntil([&] { return Count(Events::NetNotConnect) > 0; }));
  EXPECT_FALSE(downloader->isDownloading());
  gateOpen = true;
  // The held reply is let go while offline; these frames give a wrongly restarted transfer time to
  // show up in the count below.
  RunFrames(60);
  EXPECT_FALSE(Finished());
  EXPECT_EQ(RequestsFor(kRes).size(), 1u);  // no new transfer while offline

  player->application().SetReachabilityOverride(R::ReachableViaLocalAreaNetwork);
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{Events::NetNotConnect, Events::ResumeUpdate, Events::UpdateSuccess,
                                          Events::StartApp}));
  ExpectCompleteAndClean();
}

TEST_F(UpdaterFaults, RetryAfterTheNetworkWasLostRestartsTheDownload) {
  HoldFirstPackedFileRequest();
  LaunchAgainstServer();
  ASSERT_TRUE(RunUntil([&] { return !RequestsFor(kRes).empty(); }));
  player->application().SetReachabilityOverride(R::NotReachable);
  ASSERT_TRUE(RunUntil([&] { return Count(Events::NetNotConnect) > 0; }));
  gateOpen = true;
  // The player presses retry while the platform still reports no network:
  // the downloader goes on (against a real outage it keeps retrying).
  AppMgr::EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(Events::RetryUpdate, 0.0));
  // No frame runs between the event and this check, so the restart has to happen inside
  // TriggerEvent itself. Reachability stays NotReachable to the end of the test.
  EXPECT_TRUE(downloader->isDownloading());
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  ExpectCompleteAndClean();
}

TEST_F(UpdaterFaults, LosingFocusStopsTheDownloadAndRegainingItResumesAfterResumeUpdate) {
  HoldFirstPackedFileRequest();
  LaunchAgainstServer();
  ASSERT_TRUE(RunUntil([&] { return !RequestsFor(kRes).empty(); }));
  player->SendFocus(false);
  // Checked without running a frame: the stop must take effect within the focus callback, and so
  // must the restart further down.
  EXPECT_FALSE(downloader->isDownloading());
  gateOpen = true;
  RunFrames(60);
  EXPECT_FALSE(Finished());
  player->SendFocus(true);
  EXPECT_TRUE(downloader->isDownloading());
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  // Losing focus raises no event of its own, unlike losing the network, which puts NetNotConnect
  // first.
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{Events::ResumeUpdate, Events::UpdateSuccess, Events::StartApp}));
  ExpectCompleteAndClean();
}

TEST_F(UpdaterFaults, NginxServesTheReleaseFolderWithRanges) {
  // A third of the packed file is already held from an earlier launch.
  fs::create_directories(Dlc());
  int32_t version = 0;
  std::vector<vesk::VFile> list;
  std::string error;
  ASSERT_TRUE(vesk::Versions::ReadVersions(tmp / "v1/zr_windows_release/ver", &version, &list, &error)) << error;
  // The list's first entry is the packed file, and its hash is the name under which the downloader
  // looks for bytes it already holds. The prefix has to be genuine, since the checksum covers the
  // whole file.
  WriteFile(Dlc() + list[0].hash, res.substr(0, res.size() / 3));
  // Serves the same tmp/v1 folder as the fixture's own server, which gets no requests in this
  // test.
  testsupport::NginxServer nginx(tmp / "v1", tmp / "nginx");
  ASSERT_TRUE(nginx.running());
  Launch(tmp / "nopackage", nginx.url(""));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  ExpectCompleteAndClean();
}

}  // namespace
}  // namespace updater_test
