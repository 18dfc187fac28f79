// The updater never leaves a broken install, never touches a file outside the
// update folder, and serves the content version it reports: one case for each
// way a device was seen to go wrong.
#include <signal.h>
#include <sys/resource.h>

#include <atomic>

#include "assets/asset.h"
#include "assets/asset_bundle.h"
#include "assets/packed_file.h"
#include "assets/support/http_servers.h"
#include "updater_fixture.h"

namespace updater_test {
namespace {

using testsupport::FaultServer;
using testsupport::ReadFile;
using testsupport::WriteFile;
using R = engine::NetworkReachability;

constexpr const char* kStyle = "{\"font\":\"NotoSerifCJK\",\"size\":30}\n";

// A file-size limit on this process while it lives: writes past it fail with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_{};
  sighandler_t previous_ = SIG_DFL;
};

// Runs `f` when the scope ends, however it ends (a failed assertion returns early).
struct AtExit {
  std::function<void()> f;
  ~AtExit() { f(); }
};

class UpdateIntegrity : public UpdaterTest {
 protected:
  // The text of `asset` in the bundle file at `path` (or inside `packed`).
  static std::string Text(const std::string& path, const std::string& asset, const std::string& packed = "") {
    auto loaded = vesk::AssetBundle::LoadFromFile(path, packed);
    if (!loaded) return "<no bundle " + path + ">";
    auto text = std::dynamic_pointer_cast<vesk::TextAsset>(loaded->LoadAsset(asset, ""));
    return text ? text->text() : "<no asset " + asset + ">";
  }
  // The text of `asset` as the game would read it now from the bundle that holds it.
  std::string Served(const std::string& bundle, const std::string& asset, const std::string& streaming) {
    vesk::Assets::basePath = streaming + "/";
    return Text(vesk::Assets::GetDataPath(bundle) + bundle, asset, vesk::Assets::PackedFilePath());
  }
  std::string ServedStyle(const std::string& streaming) { return Served("assets_ui_common.content", "style.json", streaming); }
  std::string FixtureStyle() { return ReadFile(testsupport::FixtureSource() + "/UI/Common/style.json"); }
  std::string Release(const std::string& out) const { return out + "/" + kRelease; }
};

// The packaged "res" does not fit: no truncated copy stays, and the next
// launch with room ends with the whole content instead of trusting the list.
TEST_F(UpdateIntegrity, FullDiskDuringTheFirstCopyIsRepairedByTheNextLaunch) {
  WriteFile(tmp / "src/Config/big.bytes", Noise(600000, 7));
  Build("v1", "--version 1");
  {
    FileSizeLimit limit(256 * 1024);
    Launch(tmp / "v1/packaged", FileUrl("v1"));
    ASSERT_TRUE(RunUntil([&] { return Count(Events::DickFull) > 0; }));
    RunFrames(30);
    EXPECT_FALSE(Finished());
    Quit();
  }
  EXPECT_FALSE(fs::exists(Dlc() + "res"));
  EXPECT_FALSE(fs::exists(Dlc() + "res.part"));
  EXPECT_FALSE(fs::exists(Dlc() + "ver"));  // nothing is installed

  Relaunch(tmp / "v1/packaged", FileUrl("v1"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(Count(Events::DickFull), 0);
  ExpectMatchesServer(Release("v1"));
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"1"});
}

// Names in a server's list that would reach outside the update folder fail
// the list: nothing is fetched, written, created or removed outside.
TEST_F(UpdateIntegrity, ListNamingFilesOutsideTheUpdateFolderIsRefused) {
  fs::create_directories(Dlc());
  std::string error;
  ASSERT_TRUE(vesk::PackedFile::Write(Dlc() + "res", {}, &error)) << error;
  WriteFile(tmp / "victim.txt", "the player's own file");
  const std::string sent = "the server's bytes";
  const std::vector<vesk::VFile> list{
      {"res", 4, vesk::HashText(vesk::Crc32(std::string(4, '\0'))), 0, -1},
      {"../../victim.txt", static_cast<int64_t>(sent.size()), vesk::HashText(vesk::Crc32(sent)), 0, -1},
      {"../../made/by/server/x.content", static_cast<int64_t>(sent.size()), vesk::HashText(vesk::Crc32(sent)), 0, -1}};
  ASSERT_TRUE(vesk::Versions::SaveVersions(tmp / "ver", 9, list, &error)) << error;
  const std::string ver = ReadFile(tmp / "ver");
  FaultServer server([&](const FaultServer::Request& r) { return FaultServer::Serve(r.path == "zr_windows_release/ver" ? ver : sent, r); });
  Launch(tmp / "nopackage", server.url(""));
  ASSERT_TRUE(RunUntil([&] { return Count(Events::UpdateFail) > 0; }));
  RunFrames(20);
  EXPECT_FALSE(Finished());
  EXPECT_GE(LogIndex("entry name with a \"..\" folder"), 0);
  EXPECT_EQ(ReadFile(tmp / "victim.txt"), "the player's own file");
  EXPECT_FALSE(fs::exists(tmp / "made"));
  EXPECT_TRUE(Fetched().empty());
  for (const auto& r : server.requests()) EXPECT_EQ(r.path, "zr_windows_release/ver");
}

// v1 -> v2 (a changed file, a dropped bundle) -> v3 with v1's bytes: the
// rollback is applied and the dropped bundle comes back, although the
// package (v1) lists exactly those bytes.
TEST_F(UpdateIntegrity, RollbackReleaseAndARelistedBundleAreApplied) {
  Build("v1", "--version 1");
  WriteFile(tmp / "src/UI/Common/style.json", kStyle);
  fs::remove_all(tmp / "src/Scenes");
  Build("v2", "--version 2");
  fs::remove_all(tmp / "src");
  fs::copy(testsupport::FixtureSource(), tmp / "src", fs::copy_options::recursive);
  Build("v3", "--version 3");

  Launch(tmp / "v1/packaged", FileUrl("v2"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  ExpectMatchesServer(Release("v2"));
  EXPECT_EQ(ServedStyle(tmp / "v1/packaged"), kStyle);

  Relaunch(tmp / "v1/packaged", FileUrl("v3"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  ExpectMatchesServer(Release("v3"));
  auto fetched = Fetched();
  EXPECT_NE(std::find(fetched.begin(), fetched.end(), "assets_scenes.content"), fetched.end());
  EXPECT_EQ(ServedStyle(tmp / "v1/packaged"), FixtureStyle());
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"3"});
}

// A list request the server never answers ends in UpdateFail once the
// setting's time has passed, and a retry after that goes on.
TEST_F(UpdateIntegrity, UnansweredVersionListEndsInUpdateFail) {
  Build("v1", "--version 1");
  std::atomic<bool> answer{false};
  FaultServer server([&](const FaultServer::Request& r) {
    while (r.path == "zr_windows_release/ver" && !answer) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::string path = tmp / ("v1/" + r.path);
    return fs::exists(path) ? FaultServer::Serve(ReadFile(path), r) : FaultServer::Reply{404, "no", -1, "", -1};
  });
  AtExit release{[&] { answer = true; }};  // before the server waits for its connections
  Launch(tmp / "v1/packaged", server.url(""), [](vesk::Updater& u) { u.versionListTimeout = 1; });
  ASSERT_TRUE(RunUntil([&] { return Count(Events::UpdateFail) > 0; }, 6));
  EXPECT_GE(LogIndex("获取服务器版本失败："), 0);
  EXPECT_FALSE(Finished());
  answer = true;
  AppMgr::EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(Events::RetryUpdate, 0.0));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  ExpectMatchesServer(Release("v1"));
}

// The changed files arrive but the merged "res" does not fit: DickFull, not
// success; the old content stays whole and in use, and the next launch merges
// the files it already holds without fetching them again.
TEST_F(UpdateIntegrity, RefusedMergeRaisesDickFullAndTheNextLaunchFinishesIt) {
  WriteFile(tmp / "src/Config/big.bytes", Noise(600000, 7));
  Build("v1", "--version 1");
  WriteFile(tmp / "src/UI/Common/style.json", kStyle);
  Build("v2", "--version 2");
  Launch(tmp / "v1/packaged", FileUrl("v1"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  {
    FileSizeLimit limit(256 * 1024);  // room for the changed files, not for a new "res"
    Relaunch(tmp / "v1/packaged", FileUrl("v2"));
    ASSERT_TRUE(RunUntil([&] { return Count(Events::DickFull) > 0; }));
    RunFrames(20);
    EXPECT_EQ(Count(Events::UpdateSuccess), 0);
    EXPECT_FALSE(Fetched().empty());
    Quit();
  }
  EXPECT_FALSE(fs::exists(Dlc() + "res.part"));
  EXPECT_EQ(ReadFile(Dlc() + "res"), ReadFile(tmp / "v1/packaged/res"));
  EXPECT_EQ(vesk::Versions::LoadVersion(Dlc() + "ver"), 1);

  Relaunch(tmp / "v1/packaged", FileUrl("v2"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_TRUE(Fetched().empty());
  ExpectMatchesServer(Release("v2"));
  EXPECT_EQ(ServedStyle(tmp / "v1/packaged"), kStyle);
}

// What killed writes leave behind (a half-written "res", a half-read list, a
// stale temporary file, an old loose copy) is gone after the next update.
TEST_F(UpdateIntegrity, LeftoversOfKilledWritesAreRemoved) {
  Build("v1", "--version 1");
  Launch(tmp / "v1/packaged", FileUrl("v1"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  for (const char* name : {"res.part", "ver.download", "0badf00d", "assets_ui_common.content", "Sub/left.content"})
    WriteFile(Dlc() + name, "left by a launch that was killed");
  Relaunch(tmp / "v1/packaged", FileUrl("v1"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_TRUE(Fetched().empty());
  ExpectMatchesServer(Release("v1"));
  EXPECT_EQ(ServedStyle(tmp / "v1/packaged"), FixtureStyle());
}

// A download killed half-way, then a launch without network: the game gets
// the version it had, whole, and is told that version; the next launch with
// network goes on from what arrived.
TEST_F(UpdateIntegrity, OfflineLaunchAfterAKilledDownloadServesAndReportsTheOldVersion) {
  WriteFile(tmp / "src/Config/big.bytes", Noise(600000, 1));
  Build("v1", "--version 1");
  WriteFile(tmp / "src/Config/big.bytes", Noise(600000, 2));
  WriteFile(tmp / "src/UI/Common/style.json", kStyle);
  Build("v2", "--version 2");
  Launch(tmp / "v1/packaged", FileUrl("v1"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));

  std::atomic<bool> holdBig{true};
  FaultServer server([&](const FaultServer::Request& r) {
    while (r.path == "zr_windows_release/assets_config.content" && holdBig) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return FaultServer::Serve(ReadFile(tmp / ("v2/" + r.path)), r);
  });
  AtExit release{[&] { holdBig = false; }};  // before the server waits for its connections
  Relaunch(tmp / "v1/packaged", server.url(""));
  ASSERT_TRUE(RunUntil([&] { return fs::exists(Dlc() + "assets_ui_common.content") && fs::exists(Dlc() + "manifest.kelpad"); }));
  Quit();  // killed while the big bundle is still on its way
  holdBig = false;

  reachability = R::NotReachable;
  Relaunch(tmp / "v1/packaged", server.url(""));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"1"});
  EXPECT_EQ(ServedStyle(tmp / "v1/packaged"), FixtureStyle());

  reachability = R::ReachableViaLocalAreaNetwork;
  Relaunch(tmp / "v1/packaged", server.url(""));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(Fetched(), std::vector<std::string>{"assets_config.content"});
  ExpectMatchesServer(Release("v2"));
  EXPECT_EQ(ServedStyle(tmp / "v1/packaged"), kStyle);
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"2"});
}

// Loose packaging: the packaged files are copied loose, and the fetched "res"
// of a newer version is what the game reads afterwards, on every launch.
TEST_F(UpdateIntegrity, LoosePackagingServesTheUpdatedContent) {
  Build("v5", "--version 5 --packaged loose");
  WriteFile(tmp / "src/UI/Common/style.json", kStyle);
  Build("v6", "--version 6");
  const std::string packaged = tmp / "v5/packaged";
  Launch(packaged, FileUrl("v6"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"6"});
  ExpectMatchesServer(Release("v6"));
  EXPECT_EQ(ServedStyle(packaged), kStyle);
  const std::string manifest = vesk::Assets::ManifestBundleName();
  EXPECT_EQ(Served(manifest, "Manifest.asset", packaged), Text(tmp / ("v6/zr_windows_release/" + manifest), "Manifest.asset"));

  for (R network : {R::ReachableViaLocalAreaNetwork, R::NotReachable}) {
    reachability = network;
    Relaunch(packaged, FileUrl("v6"));
    ASSERT_TRUE(RunUntil([&] { return Finished(); }));
    EXPECT_TRUE(Fetched().empty());
    EXPECT_EQ(ServedStyle(packaged), kStyle);
    EXPECT_EQ(recorder.versions, std::vector<std::string>{"6"});
  }
}

}  // namespace
}  // namespace updater_test
