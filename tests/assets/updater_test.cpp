// The updater over file:// content: copying, comparing, fetching, merging.
#include <set>

#include "app/app_const.h"
#include "app/app_settings.h"
#include "assets/file_hash.h"
#include "assets/packed_file.h"
#include "updater_fixture.h"

namespace updater_test {
namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;
using R = engine::NetworkReachability;

// If a name occurs twice in the list, the later entry wins.
std::map<std::string, vesk::VFile> ByName(const std::vector<vesk::VFile>& files) {
  std::map<std::string, vesk::VFile> m;
  for (const auto& f : files) m[f.name] = f;
  return m;
}

// A failed read is recorded with EXPECT_TRUE because ASSERT macros cannot be used in a function
// that returns a value. The caller then goes on with whatever ReadVersions left in the list.
std::vector<vesk::VFile> ServerList(const std::string& verPath) {
  int32_t version = 0;
  std::vector<vesk::VFile> files;
  std::string error;
  EXPECT_TRUE(vesk::Versions::ReadVersions(verPath, &version, &files, &error)) << error;
  return files;
}

TEST_F(UpdaterTest, FirstLaunchCopiesThePackagedFileThenFindsEverythingCurrent) {
  Build("v5", "--version 5");
  Launch(tmp / "v5/packaged", FileUrl("v5"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); })) << Count(Events::UpdateFail);

  // -1 is what LoadVersion gives for a missing list, and this player starts with no update folder;
  // 5 is the number passed to bcpack.
  EXPECT_GE(LogIndex("V1:-1,V2:5"), 0);
  // LogIndex gives the first match or -1. The copy needs its own check against 0, because with
  // copy at -1 the order check would hold for a list request at any position.
  int copy = LogIndex("UpdateCopy:res"), list = LogIndex("服务器版本URL:" + FileUrl("v5") + kRelease + "/ver");
  EXPECT_GE(copy, 0);
  EXPECT_GT(list, copy);
  EXPECT_EQ(ReadFile(Dlc() + "res"), ReadFile(tmp / "v5/packaged/res"));
  EXPECT_TRUE(Fetched().empty());
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{Events::UpdateSuccess, Events::StartApp}));
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"5"});
  EXPECT_EQ(recorder.starts, 1);
  ASSERT_FALSE(recorder.messages.empty());
  EXPECT_EQ(recorder.messages.back(), "更新完成");
  EXPECT_EQ(recorder.progress.back(), 1.0f);
  EXPECT_EQ(vesk::Assets::updatePath, Dlc());
  player->Step(1);
  EXPECT_EQ(vesk::Updater::Instance(), nullptr);  // its scene object is gone
  ExpectMatchesServer("v5/" + std::string(kRelease));
}

TEST_F(UpdaterTest, LoosePackagedFilesAreCopiedOneByOneAndOnlyThePackedFileIsFetched) {
  Build("v5", "--version 5 --packaged loose");
  Launch(tmp / "v5/packaged", FileUrl("v5"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));

  auto packaged = ServerList(tmp / "v5/packaged/ver");
  ASSERT_FALSE(packaged.empty());
  for (const auto& f : packaged) EXPECT_GE(LogIndex("UpdateCopy:" + f.name), 0) << f.name;
  EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(),
                      "正在复制文件：0/" + std::to_string(packaged.size())),
            recorder.messages.end());
  // No packed file in the update folder: the whole packed file, and nothing
  // else; once it holds everything, the loose copies are gone.
  EXPECT_EQ(Fetched(), std::vector<std::string>{"res"});
  EXPECT_EQ(ReadFile(Dlc() + "res"), ReadFile(tmp / "v5/zr_windows_release/res"));
  ExpectMatchesServer("v5/" + std::string(kRelease));
}

TEST_F(UpdaterTest, OfflineLaunchCopiesAndStartsWithoutTheServerList) {
  Build("v5", "--version 5");
  reachability = R::NotReachable;
  // Nothing is expected to answer on this loopback port, so a start that waited for the server
  // list could not finish normally.
  Launch(tmp / "v5/packaged", "http://127.0.0.1:1/");
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(LogIndex("服务器版本URL:"), -1);
  EXPECT_EQ(ReadFile(Dlc() + "res"), ReadFile(tmp / "v5/packaged/res"));
  EXPECT_EQ(Ids(), (std::vector<uint32_t>{Events::UpdateSuccess, Events::StartApp}));
  // The copy is the content served, so its version is the one reported.
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"5"});
  EXPECT_EQ(ReadFile(Dlc() + "ver"), ReadFile(tmp / "v5/packaged/ver"));
}

TEST_F(UpdaterTest, ChangedFilesAreFetchedAndMergedAndDroppedEntriesLeaveThePackedFile) {
  // v1 is what the player ships with and v2 what the server offers. Both are built from the same
  // src folder, so the edits must fall between the two builds.
  Build("v1", "--version 1");
  WriteFile(tmp / "src/UI/Common/style.json", "{\"font\":\"NotoSerifCJK\",\"size\":30}\n");
  fs::remove_all(tmp / "src/Scenes");
  Build("v2", "--version 2");
  auto before = ByName(ServerList(tmp / "v1/zr_windows_release/ver"));
  auto after = ServerList(tmp / "v2/zr_windows_release/ver");
  std::set<std::string> changed;
  // Index 0 is the packed file's own entry, res, and is left out. An entry counts as changed if v1
  // lacks the name or lists another hash; count is tested first, so before[...] cannot insert an
  // empty entry.
  for (size_t i = 1; i < after.size(); ++i)
    if (!before.count(after[i].name) || before[after[i].name].hash != after[i].hash) changed.insert(after[i].name);
  // Pinning the names here, and checking next that v1 did hold assets_scenes.content, stops the
  // later comparisons from passing on builds that did not differ as planned.
  ASSERT_EQ(changed, (std::set<std::string>{"assets_ui_common.content", "manifest.kelpad"}));
  ASSERT_TRUE(before.count("assets_scenes.content"));

  Launch(tmp / "v1/packaged", FileUrl("v2"));
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));

  auto fetched = Fetched();
  EXPECT_EQ(std::set<std::string>(fetched.begin(), fetched.end()), changed);
  // The set comparison hides repeats; equal sizes show that no file was queued twice.
  EXPECT_EQ(fetched.size(), changed.size());
  for (const auto& name : changed) EXPECT_FALSE(fs::exists(Dlc() + name)) << name << " left loose";
  vesk::PackedFile disk;
  std::string error;
  ASSERT_TRUE(disk.Load(Dlc() + "res", &error)) << error;
  std::set<std::string> packed;
  for (const auto& f : disk.files()) {
    packed.insert(f.name);
    // The CRC is taken from the bytes at the entry's offset on disk, which catches a merge that
    // wrote a right table over misplaced data.
    auto crc = vesk::FileCrc32(Dlc() + "res", f.offset, f.len);
    ASSERT_TRUE(crc);
    EXPECT_TRUE(vesk::HashEquals(vesk::HashText(*crc), f.hash)) << f.name;
  }
  std::set<std::string> listed;
  for (size_t i = 1; i < after.size(); ++i) listed.insert(after[i].name);
  EXPECT_EQ(packed, listed);  // assets_scenes.content is gone
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"2"});
  EXPECT_NE(std::find(recorder.messages.begin(), recorder.messages.end(), "更新本地版本信息"), recorder.messages.end());
  ExpectMatchesServer("v2/" + std::string(kRelease));
}

// Hand-made content: an empty packed file on the device and three 1 MiB files on the server.
class CarrierNetwork : public UpdaterTest {
 protected:
  // The device gets a packed file with no entries, the release folder three files and a list of
  // version 7 that names res first. The folder must exist before Write can put res into it.
  void SetUp() override {
    UpdaterTest::SetUp();
    std::string error;
    fs::create_directories(Dlc());
    ASSERT_TRUE(vesk::PackedFile::Write(Dlc() + "res", {}, &error)) << error;
    const std::string release = tmp / "www/zr_windows_release/";
    // Entry 0 describes the file already in the update folder, with its real size and CRC, so the
    // three .bin files make up the whole download: 3 * 1048576 = 3145728 bytes, the 3.00MB of the
    // prompt.
    std::vector<vesk::VFile> list{{"res", static_cast<int64_t>(fs::file_size(Dlc() + "res")), "", 0, -1}};
    list[0].hash = vesk::HashText(*vesk::FileCrc32(Dlc() + "res"));
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
      std::string bytes(1048576, name[0]);
      WriteFile(release + name, bytes);
      list.push_back({name, 1048576, vesk::HashText(vesk::Crc32(bytes)), 0, -1});
    }
    ASSERT_TRUE(vesk::Versions::SaveVersions(release + "ver", 7, list, &error)) << error;
  }
};

TEST_F(CarrierNetwork, AsksWithTheSizeAndFetchesNothingUntilConfirmed) {
  reachability = R::ReachableViaCarrierDataNetwork;
  Launch(tmp / "nopackage", FileUrl("www"));
  ASSERT_TRUE(RunUntil([&] { return Count(Events::RetryNotInWifi) > 0; }));
  EXPECT_EQ(First(Events::RetryNotInWifi)->msg, "将使用移动网络进行内容更新，总计需要下载 3.00MB 内容");
  // The extra frames give a download that did not wait for the answer time to show in the step,
  // the events or the folder.
  RunFrames(60);
  EXPECT_EQ(updater->step(), vesk::Updater::Step::Prepared);
  EXPECT_FALSE(Finished());
  // Only the packed file and the server's list, still pending.
  for (const auto& e : fs::directory_iterator(Dlc()))
    EXPECT_TRUE(e.path().filename() == "res" || e.path().filename() == "ver.new") << e.path();

  // The step is read right after TriggerEvent with no frame between, so the handler must run
  // inside that call.
  AppMgr::EventManager()->TriggerEvent(std::make_shared<SimpleEventData>(Events::RetryWithoutWifi, 0.0));
  EXPECT_EQ(updater->step(), vesk::Updater::Step::Download);
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  ExpectMatchesServer("www/zr_windows_release");
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) EXPECT_FALSE(fs::exists(Dlc() + name)) << name;
  EXPECT_EQ(recorder.versions, std::vector<std::string>{"7"});
}

// outcome is an event id and message the text recorded with it, which is empty for an event that
// is not an ErrorEvent.
struct AppCheckCase {
  const char* name;
  const char* record;  // gameversion.txt beside the release folders; null: none
  uint32_t outcome;
  const char* message;
};

class AppCheck : public UpdaterTest, public ::testing::WithParamInterface<AppCheckCase> {};

TEST_P(AppCheck, ChecksTheInstalledVersionFirst) {
  const AppCheckCase& c = GetParam();
  Build("v5", "--version 5");
  if (c.record) WriteFile(tmp / "v5/gameversion.txt", c.record);
  // configure runs before the AppBehaviour node is created, so the check is switched on before the
  // boot starts the update.
  Launch(tmp / "v5/packaged", FileUrl("v5"), [](vesk::Updater& u) { u.openAppCheck = true; });
  // Waiting for the first event of whatever kind lets a wrong outcome fail early instead of at the
  // timeout. The five frames then let a following event arrive, such as StartApp after
  // UpdateSuccess.
  ASSERT_TRUE(RunUntil([&] { return !events.empty(); }));
  RunFrames(5);
  ASSERT_TRUE(First(c.outcome)) << c.name;
  EXPECT_EQ(First(c.outcome)->msg, c.message);
  if (c.outcome != Events::StartApp) {
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(LogIndex("Request Copy"), -1);  // the update does not go on
  }
}

// Of the three readable records, 2.0 with ForceUpdate alone asks for a new app and passes
// DownloadUrl on as the message. 2.0 unforced and 1.0 forced both start, so neither condition is
// enough by itself.
INSTANTIATE_TEST_SUITE_P(
    Records, AppCheck,
    ::testing::Values(
        AppCheckCase{"missing", nullptr, Events::UpdateFail, ""},
        AppCheckCase{"not json", "<html>502</html>", Events::UpdateFail, ""},
        AppCheckCase{"newer and forced", R"({"Name":"2.0","ForceUpdate":true,"DownloadUrl":"https://example.test/app"})",
                     Events::NeedUpdateApp, "https://example.test/app"},
        AppCheckCase{"newer, not forced", R"({"Name":"2.0","ForceUpdate":false,"DownloadUrl":"x"})", Events::StartApp, ""},
        AppCheckCase{"same and forced", R"({"Name":"1.0","ForceUpdate":true,"DownloadUrl":"x"})", Events::StartApp, ""}),
    [](const auto& info) {
      std::string n = info.param.name;
      // GoogleTest takes letters, digits and underscores here, so "newer, not forced" becomes
      // newer__not_forced. The cast is needed because isalnum is undefined for negative char
      // values.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(UpdaterPlatform, ReleaseFolderByProfile) {
  using P = engine::RuntimePlatform;
  EXPECT_EQ(vesk::GetPlatformForAssetBundles(P::Android), "zr_android_release_new");
  EXPECT_EQ(vesk::GetPlatformForAssetBundles(P::IOS), "zr_ios_release");
  EXPECT_EQ(vesk::GetPlatformForAssetBundles(P::Desktop), "zr_windows_release");
  EXPECT_EQ(vesk::GetPlatformForAssetBundles(P::Editor), "zr_windows_release");
}

TEST(UpdaterSettings, BaseUrlIsTheSettingOrTheResourceServer) {
  AppSettings::Clear();
  // baseURL is settled when the object is constructed, so both checks build a new Updater after
  // the setting changes. The last Clear keeps the value from reaching later tests in the same
  // process.
  EXPECT_EQ(vesk::Updater().baseURL, AppConst::ResOSS());
  AppSettings::Set("baseURL", "http://content.test/cdn/");
  EXPECT_EQ(vesk::Updater().baseURL, "http://content.test/cdn/");
  AppSettings::Clear();
}

TEST_F(UpdaterTest, ASecondUpdaterRemovesItself) {
  Build("v5", "--version 5");
  Launch(tmp / "v5/packaged", FileUrl("v5"));
  vesk::Updater* first = vesk::Updater::Instance();
  engine::Node* other = engine::Node::Create("Updater2");
  other->AddComponent<vesk::Updater>();
  // The extra updater's removal takes effect by the end of a frame, after which its node can no
  // longer be found by name.
  player->Step(1);
  EXPECT_EQ(vesk::Updater::Instance(), first);
  EXPECT_EQ(engine::Node::Find("Updater2"), nullptr);
  ASSERT_TRUE(RunUntil([&] { return Finished(); }));
  EXPECT_EQ(Count(Events::StartApp), 1);
}

TEST_F(UpdaterTest, ClearDeletesTheUpdateFolderAndStartsOverFromWait) {
  Build("v5", "--version 5");
  reachability = R::ReachableViaCarrierDataNetwork;
  WriteFile(tmp / "v5/zr_windows_release/extra.bin", std::string(5000, 'x'));
  // A server list with one more file keeps the updater waiting at the carrier prompt.
  auto list = ServerList(tmp / "v5/zr_windows_release/ver");
  // The version stays 5, equal to the packaged one, so the added entry itself is what makes the
  // lists differ. Its size and CRC match the 5000 bytes written above.
  list.push_back({"extra.bin", 5000, vesk::HashText(vesk::Crc32(std::string(5000, 'x'))), 0, -1});
  std::string error;
  ASSERT_TRUE(vesk::Versions::SaveVersions(tmp / "v5/zr_windows_release/ver", 5, list, &error));
  Launch(tmp / "v5/packaged", FileUrl("v5"));
  ASSERT_TRUE(RunUntil([&] { return Count(Events::RetryNotInWifi) > 0; }));
  // No frame runs after this call, so the checks below describe what OnClear has done by the time
  // it returns.
  updater->OnClear();
  EXPECT_FALSE(fs::exists(Dlc()));
  EXPECT_EQ(updater->step(), vesk::Updater::Step::Wait);
  EXPECT_EQ(recorder.clears, 1);
  EXPECT_EQ(recorder.messages.back(), "数据清除完毕");
  EXPECT_EQ(downloader->size(), 0);
}

}  // namespace
}  // namespace updater_test
