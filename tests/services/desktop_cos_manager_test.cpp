// The desktop cloud store against nginx on loopback, through SaveHelper:
// real PUTs and GETs on the worker thread, the commit in a later frame.
#include "services/desktop_cos_manager.h"

#include <fstream>
#include <mutex>

#include "engine/log.h"
#include "nginx_server.h"
#include "service_fixture.h"
#include "services/save_file.h"
#include "services/save_helper.h"

namespace {

// Distinctive texts, because the tests search the logs for them. The id and the token must reach
// the server, while the key must appear in neither log and the token must stay out of the
// program's own log.
constexpr const char* kSecretId = "AKIDdesktoptest";
constexpr const char* kSecretKey = "k3y-that-must-stay-home";
constexpr const char* kToken = "session-token-never-logged";
constexpr const char* kBucket = "saves-1250000000";

// Every test gets its own server and folders and runs whole batches over HTTP. Transfers finish on
// a worker thread in real time, so the tests wait for a report and do not count on a fixed number
// of frames.
class DesktopCosTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    server_ = std::make_unique<NginxServer>(root_ + "/nginx");
    ASSERT_TRUE(server_->ok()) << server_->errorLog();
    // Log lines can come from the worker thread while the test reads them, so both sides take the
    // lock.
    listener_ = engine::platform_log::AddListener([this](engine::LogLevel, std::string_view line) {
      std::lock_guard<std::mutex> guard(logLock_);
      log_ += std::string(line) + "\n";
    });
    ASSERT_TRUE(SaveHelper::Init().ok());
  }
  void TearDown() override {
    // The listener goes first because it writes to log_ through this fixture. The player follows,
    // so no transfer is still running when the server is taken down.
    engine::platform_log::RemoveListener(listener_);
    player_.reset();  // ends the host before the server
    server_.reset();
    ServiceFixture::TearDown();
  }

  // Runs one batch and returns its reports once the first one arrived and a
  // few more frames have passed.
  template <class Start>
  std::vector<bool> RunBatch(Start start) {
    std::vector<bool> reports;
    bool onMain = true;
    auto mainThread = std::this_thread::get_id();
    // The callback refers to locals of this function, so the batch must have made its last report
    // before the function returns.
    start(SaveHelper::FinishCallback([&](bool ok) {
      reports.push_back(ok);
      onMain = onMain && std::this_thread::get_id() == mainThread;
    }));
    // Waits for the first report only. The ten frames after it give a wrongly repeated report time
    // to arrive and show up as a second entry.
    StepUntil([&] { return !reports.empty(); });
    player_->Step(10);
    EXPECT_TRUE(onMain) << "the report ran off the main thread";
    return reports;
  }
  // The two times are 3600 seconds apart. The first test computes its expected signature from the
  // same pair, so they must be changed together there and in both helpers.
  void Upload(const std::vector<std::string>& files, const std::vector<std::string>& remotes,
              SaveHelper::FinishCallback cb) {
    SaveHelper::StartUploadFile(files, remotes, 1700000000, 1700003600, kSecretId, kSecretKey, kToken,
                                server_->endPoint(), kBucket, std::move(cb));
  }
  void Download(const std::vector<std::string>& files, const std::vector<std::string>& remotes,
                SaveHelper::FinishCallback cb) {
    SaveHelper::StartDownloadFile(files, remotes, 1700000000, 1700003600, kSecretId, kSecretKey, kToken,
                                  server_->endPoint(), kBucket, std::move(cb));
  }
  // Returns a copy made under the lock, so the caller can search it while more lines arrive.
  std::string Log() {
    std::lock_guard<std::mutex> guard(logLock_);
    return log_;
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::unique_ptr<NginxServer> server_;
  int listener_ = 0;
  std::mutex logLock_;
  std::string log_;  // guarded by logLock_
  const std::vector<std::string> files_{"slot1", "slot2", "party/slot3"};
  // The space is deliberate: it has to be escaped in the request and still end up as a space in
  // the server's folder name. The third path also needs a folder of its own on the server.
  const std::vector<std::string> remotes_{"user 42/slot1", "user 42/slot2", "user 42/party/slot3"};
};

TEST_F(DesktopCosTest, UploadThreeThenDownloadThemIntoAFreshFolder) {
  for (size_t i = 0; i < files_.size(); ++i) {
    // Gives each file different values, 100, 200 and 300 for the gold, so files swapped on the way
    // would be noticed after the download.
    ASSERT_TRUE(SaveHelper::SaveNumber("gold", 100.0 * (i + 1), files_[i]).ok());
    ASSERT_TRUE(SaveHelper::SaveString("name", "英雄" + std::to_string(i), files_[i]).ok());
    ASSERT_TRUE(SaveHelper::SaveAllData(files_[i]).ok());
  }
  EXPECT_EQ(RunBatch([&](auto cb) { Upload(files_, remotes_, cb); }), std::vector<bool>{true});
  // Compares the bytes in the server's folder with the local save, so the upload is proved without
  // relying on the download code.
  for (size_t i = 0; i < files_.size(); ++i)
    EXPECT_EQ(ReadAll(server_->www() + "/" + kBucket + "/" + remotes_[i]),
              ReadAll(SaveHelper::OnDiskPath(files_[i])));

  // A second installation: new persistent folder, no saves yet.
  MakePlayer(engine::RuntimePlatform::Desktop, "second-install");
  // The server and its files stay while the helper starts again on the new folder. The next check
  // makes sure the values read later can only have come from the download.
  ASSERT_TRUE(SaveHelper::Init().ok());
  ASSERT_FALSE(SaveHelper::FileExists("slot1").value());
  EXPECT_EQ(RunBatch([&](auto cb) { Download(files_, remotes_, cb); }), std::vector<bool>{true});
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(SaveHelper::GetNumber("gold", files_[i], 0).value(), 100.0 * (i + 1));
    EXPECT_EQ(SaveHelper::GetString("name", files_[i], "").value(), "英雄" + std::to_string(i));
    EXPECT_FALSE(std::filesystem::exists(SaveHelper::OnDiskPath(files_[i]) + "_temp"));
  }

  // The credentials travelled as headers; the key only as a signature.
  std::string access = server_->accessLog();
  EXPECT_NE(access.find(std::string("token=") + kToken), std::string::npos) << access;
  EXPECT_NE(access.find(std::string("q-ak=") + kSecretId), std::string::npos) << access;
  // The signature is computed over the escaped path, with the space as %20, and over the same
  // method and times as the request. Signing the plain path would give a different value, and the
  // text would not be found.
  EXPECT_NE(access.find(CosSignature(kSecretKey, "PUT", std::string("/") + kBucket + "/user%2042/slot1", 1700000000,
                                     1700003600)),
            std::string::npos)
      << access;
  EXPECT_EQ(access.find(kSecretKey), std::string::npos);

  std::string log = Log();
  EXPECT_NE(log.find("开始上传:\n本地路径:"), std::string::npos) << log;
  EXPECT_NE(log.find("移动临时文件:"), std::string::npos) << log;
  // The helper logs the paths it works on, so these checks make sure the credentials do not slip
  // in with them.
  EXPECT_EQ(log.find(kSecretKey), std::string::npos) << log;
  EXPECT_EQ(log.find(kToken), std::string::npos) << log;
}

TEST_F(DesktopCosTest, MissingRemoteObjectReportsFalseOnceAndLeavesEverySave) {
  for (size_t i = 0; i < files_.size(); ++i) {
    ASSERT_TRUE(SaveHelper::SaveString("who", "local " + files_[i], files_[i]).ok());
    ASSERT_TRUE(SaveHelper::SaveAllData(files_[i]).ok());
  }
  ASSERT_EQ(RunBatch([&](auto cb) { Upload(files_, remotes_, cb); }), std::vector<bool>{true});
  std::vector<std::string> before;
  // Keeps the exact bytes of each save, so that even a rewrite with the same values but another
  // layout would fail the comparison.
  for (const auto& f : files_) before.push_back(ReadAll(SaveHelper::OnDiskPath(f)));
  // The remote copies differ from the local ones, so a wrong commit would show.
  for (size_t i = 0; i < files_.size(); ++i)
    std::ofstream(server_->www() + "/" + kBucket + "/" + remotes_[i])
        << savedata::Serialize({{"who", "cloud " + files_[i]}});

  std::vector<std::string> remotes = remotes_;
  // Only the middle object is missing. The first and third downloads can succeed, which makes this
  // a test of the whole batch being held back and not just of one failed request.
  remotes[1] = "user 42/never-uploaded";
  EXPECT_EQ(RunBatch([&](auto cb) { Download(files_, remotes, cb); }), std::vector<bool>{false});
  for (size_t i = 0; i < files_.size(); ++i) {
    EXPECT_EQ(ReadAll(SaveHelper::OnDiskPath(files_[i])), before[i]);
    // The server now holds "cloud ..." for this key, so reading "local ..." shows that the cached
    // values were not replaced either.
    EXPECT_EQ(SaveHelper::GetString("who", files_[i], "").value(), "local " + files_[i]);
  }
  EXPECT_FALSE(std::filesystem::exists(SaveHelper::OnDiskPath(files_[1]) + "_temp"))
      << "the error page is not kept as a download";
  std::string log = Log();
  // The status has to be read from the reply: a 404 still brings a body, which would otherwise
  // look like a finished download.
  EXPECT_NE(log.find("HTTP status 404"), std::string::npos) << log;
  EXPECT_EQ(log.find(kSecretKey), std::string::npos) << log;
  EXPECT_EQ(log.find(kToken), std::string::npos) << log;
}

TEST_F(DesktopCosTest, UploadOfAMissingSaveFileOrToAClosedPortFails) {
  // Here the local file is missing, so the failure lies on this side of the connection. It still
  // comes back as one report through the callback.
  EXPECT_EQ(RunBatch([&](auto cb) { Upload({"never-saved"}, {"x"}, cb); }), std::vector<bool>{false});
  ASSERT_TRUE(SaveHelper::SaveNumber("n", 1, "slot1").ok());
  ASSERT_TRUE(SaveHelper::SaveAllData("slot1").ok());
  std::vector<bool> reports = RunBatch([&](auto cb) {
    // Port 1 on loopback is expected to have no listener, so the connection itself fails and no
    // HTTP status exists. The zero times do not matter, since no server reads them.
    SaveHelper::StartUploadFile({"slot1"}, {"x"}, 0, 0, kSecretId, kSecretKey, kToken, "http://127.0.0.1:1", kBucket,
                                cb);
  });
  EXPECT_EQ(reports, std::vector<bool>{false});
  // A failed connection is logged as well, and that message must not carry the request's headers.
  EXPECT_EQ(Log().find(kToken), std::string::npos);
}

TEST(CosSignatureTest, DependsOnEveryPartAndIsHex) {
  std::string base = CosSignature("key", "GET", "/b/p", 1, 2);
  // 64 hexadecimal digits stand for 32 bytes. The set below has no capitals, so the digits must be
  // lowercase.
  EXPECT_EQ(base.size(), 64u);
  EXPECT_EQ(base.find_first_not_of("0123456789abcdef"), std::string::npos);
  // Each of these four lines changes one argument of the base call, so an argument left out of the
  // signature would make its line equal to the base.
  EXPECT_NE(base, CosSignature("key2", "GET", "/b/p", 1, 2));
  EXPECT_NE(base, CosSignature("key", "PUT", "/b/p", 1, 2));
  EXPECT_NE(base, CosSignature("key", "GET", "/b/q", 1, 2));
  EXPECT_NE(base, CosSignature("key", "GET", "/b/p", 1, 3));
}

}  // namespace
