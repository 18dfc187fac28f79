// Cloud batches of the save helper over a scripted store: counting, the
// commit on the main thread, one report per batch, nothing touched on failure.
#include <fstream>
#include <thread>

#include "fake_cos_manager.h"
#include "service_fixture.h"
#include "services/save_file.h"
#include "services/save_helper.h"

namespace {

// The scripted store only records transfers, so a batch moves on when a test calls the recorded
// listeners. Files are written by the test itself, and reports appear only after the player has
// been stepped.
class CloudTransferTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    ASSERT_TRUE(SaveHelper::Init().ok());
    record_ = std::make_shared<FakeCosRecord>();
    SaveHelper::UseCosManagerFactory(FakeCosManager::Factory(record_));
    // Gives every file a saved local value, on disk and in the helper's cache. A failed batch then
    // has something to leave intact, and a successful one has something to replace.
    for (const std::string& f : files_) {
      SaveHelper::SaveString("who", "local " + f, f);
      ASSERT_TRUE(SaveHelper::SaveAllData(f).ok());
    }
  }
  void TearDown() override {
    // The factory is static state of the helper and holds this test's record, so it is taken out
    // again before the next test.
    SaveHelper::UseCosManagerFactory(nullptr);
    ServiceFixture::TearDown();
  }

  SaveHelper::FinishCallback Recorder() {
    // Keeps every report, so a test sees a second one as an extra entry. The flag stays false once
    // any report has come from another thread.
    return SaveHelper::FinishCallback([this](bool ok) {
      reports_.push_back(ok);
      mainThreadOnly_ = mainThreadOnly_ && std::this_thread::get_id() == mainThread_;
    });
  }
  void StartDownload() {
    SaveHelper::StartDownloadFile(files_, remotes_, 100, 200, "AKIDfake", "fake-key", "fake-token", "cos.example",
                                  "saves-1250000000", Recorder());
  }
  // What the store would have written for transfer i: a save file.
  void Arrive(size_t i, const std::string& who) {
    // The temporary stream is closed at the end of the next statement, so the file is complete
    // before the test sends the success notice. Arrive must come first, since the commit reads
    // this file.
    FakeTransfer t = record_->At(i);
    std::ofstream(t.localPath, std::ios::binary) << savedata::Serialize({{"who", who}});
  }
  // Notices come from another thread, as from the phone's side.
  void OnOtherThread(std::function<void()> fn) { std::thread(std::move(fn)).join(); }
  // Reads the file itself and not the helper's cache, so a commit that updated only one of them
  // shows up. A read error is returned as text and appears in the failed comparison.
  std::string DiskWho(const std::string& file) {
    auto read = savedata::ReadSaveFile(SaveHelper::OnDiskPath(file));
    return read.ok() ? std::get<std::string>(read.value().at("who")) : "unreadable: " + read.error();
  }

  const std::vector<std::string> files_{"slot1", "slot2", "sub/slot3"};
  // The third remote path has no "sub" folder, so a local name and its remote path are matched by
  // position, not by text.
  const std::vector<std::string> remotes_{"u42/slot1", "u42/slot2", "u42/slot3"};
  std::shared_ptr<FakeCosRecord> record_;
  std::vector<bool> reports_;
  std::thread::id mainThread_ = std::this_thread::get_id();
  bool mainThreadOnly_ = true;
};

TEST_F(CloudTransferTest, DownloadStartsOneTransferPerFileIntoTheTemporaryFiles) {
  StartDownload();
  ASSERT_EQ(record_->size(), 3u);
  // One end point and one set of credentials for three transfers: the store is set up once per
  // batch. The two times were passed as 100 and 200 and are recorded as 200|100, so swapping them
  // would be noticed.
  EXPECT_EQ(record_->endPoints, std::vector<std::string>{"cos.example"});
  EXPECT_EQ(record_->credentials, std::vector<std::string>{"AKIDfake|fake-key|fake-token|200|100"});
  for (size_t i = 0; i < 3; ++i) {
    FakeTransfer t = record_->At(i);
    EXPECT_FALSE(t.upload);
    EXPECT_EQ(t.bucket, "saves-1250000000");
    EXPECT_EQ(t.remotePath, remotes_[i]);
    // Downloads go to a file beside the save, which is what allows a failed batch to leave the
    // save alone.
    EXPECT_EQ(t.localPath, SaveHelper::OnDiskPath(files_[i]) + "_temp");
  }
}

TEST_F(CloudTransferTest, SecondOfThreeFailingReportsFalseOnceAndTouchesNoSave) {
  StartDownload();
  ASSERT_EQ(record_->size(), 3u);
  OnOtherThread([&] {
    Arrive(0, "cloud 0");
    record_->At(0).listener->OnSuccess(record_->At(0).fileName);
    // The failure comes in the middle, with a good file before and after it. The batch is false as
    // a whole, and the two files that did arrive must not be committed either.
    record_->At(1).listener->OnError(record_->At(1).fileName, "NoSuchKey");
    Arrive(2, "cloud 2");
    record_->At(2).listener->OnSuccess(record_->At(2).fileName);
  });
  EXPECT_TRUE(reports_.empty()) << "the report waits for the main thread";
  player_->Step(5);
  EXPECT_EQ(reports_, std::vector<bool>{false});
  EXPECT_TRUE(mainThreadOnly_);
  for (const std::string& f : files_) EXPECT_EQ(DiskWho(f), "local " + f);
  // Checked apart from the disk, because the helper's cached values must survive the failed batch
  // too.
  for (const std::string& f : files_) EXPECT_EQ(SaveHelper::GetString("who", f, "").value(), "local " + f);
}

TEST_F(CloudTransferTest, AllArrivingReplacesEachSaveRemovesTemporariesAndReportsTrueOnce) {
  StartDownload();
  ASSERT_EQ(record_->size(), 3u);
  OnOtherThread([&] {
    for (size_t i = 0; i < 3; ++i) {
      Arrive(i, "cloud " + std::to_string(i));
      record_->At(i).listener->OnSuccess(record_->At(i).fileName);
    }
  });
  player_->Step(5);
  EXPECT_EQ(reports_, std::vector<bool>{true});
  EXPECT_TRUE(mainThreadOnly_);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(DiskWho(files_[i]), "cloud " + std::to_string(i));
    EXPECT_FALSE(std::filesystem::exists(SaveHelper::OnDiskPath(files_[i]) + "_temp"));
    // The cached copy follows the new file instead of writing the old values back.
    EXPECT_EQ(SaveHelper::GetString("who", files_[i], "").value(), "cloud " + std::to_string(i));
  }
}

TEST_F(CloudTransferTest, DownloadThatIsNotASaveFileReplacesNothing) {
  StartDownload();
  OnOtherThread([&] {
    for (size_t i = 0; i < 3; ++i) {
      // The transfer itself succeeds, but the content does not parse as a save. One such file
      // stops the commit of the two good ones, so the contents are checked before anything is
      // replaced.
      if (i == 2) std::ofstream(record_->At(i).localPath) << "<html>gateway error</html>";
      else Arrive(i, "cloud");
      record_->At(i).listener->OnSuccess(record_->At(i).fileName);
    }
  });
  player_->Step(5);
  EXPECT_EQ(reports_, std::vector<bool>{false});
  for (const std::string& f : files_) EXPECT_EQ(DiskWho(f), "local " + f);
}

TEST_F(CloudTransferTest, EmptyListsNeverCallBack) {
  // Either list being empty, for either direction, starts nothing and stays silent. Callers cannot
  // wait for a report in that case, unlike with the bad arguments in the last test, which report
  // false.
  const std::vector<std::string> none;
  SaveHelper::StartDownloadFile(none, remotes_, 0, 0, "i", "k", "t", "e", "b", Recorder());
  SaveHelper::StartDownloadFile(files_, none, 0, 0, "i", "k", "t", "e", "b", Recorder());
  SaveHelper::StartUploadFile(none, remotes_, 0, 0, "i", "k", "t", "e", "b", Recorder());
  SaveHelper::StartUploadFile(files_, none, 0, 0, "i", "k", "t", "e", "b", Recorder());
  player_->Step(3);
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(record_->size(), 0u);
  EXPECT_TRUE(record_->endPoints.empty());
}

TEST_F(CloudTransferTest, UploadReportsOnceOnTheFirstErrorAndLaterNoticesCallNothing) {
  SaveHelper::StartUploadFile(files_, remotes_, 1, 2, "i", "k", "t", "e", "b", Recorder());
  ASSERT_EQ(record_->size(), 3u);
  EXPECT_TRUE(record_->At(0).upload);
  // An upload reads the save file in place, with no "_temp" copy.
  EXPECT_EQ(record_->At(2).localPath, SaveHelper::OnDiskPath("sub/slot3"));
  OnOtherThread([&] {
    // Three notices, two of them errors, must give one report. The first error settles the batch,
    // and the later error and success find no callback left.
    record_->At(0).listener->OnError("a", "timeout");
    record_->At(1).listener->OnError("b", "timeout");
    record_->At(2).listener->OnSuccess("c");
  });
  player_->Step(3);
  EXPECT_EQ(reports_, std::vector<bool>{false});
}

TEST_F(CloudTransferTest, UploadReportsTrueWhenEveryFileIsSent) {
  SaveHelper::StartUploadFile(files_, remotes_, 1, 2, "i", "k", "t", "e", "b", Recorder());
  OnOtherThread([&] {
    for (size_t i = 0; i < 3; ++i) record_->At(i).listener->OnSuccess(record_->At(i).fileName);
  });
  player_->Step(3);
  EXPECT_EQ(reports_, std::vector<bool>{true});
}

TEST_F(CloudTransferTest, ANewBatchReplacesTheOldOnesCallbackAndCounters) {
  StartDownload();
  // Keeps a listener of the first batch, so that it can still speak after the second has started.
  // Transfers 3 to 5 belong to the second batch.
  auto first = record_->At(0).listener;
  StartDownload();
  ASSERT_EQ(record_->size(), 6u);
  OnOtherThread([&] {
    // Were this counted against the new batch, the report would be false. A listener has to stay
    // tied to the batch it was made for.
    first->OnError("slot1_temp", "late failure of the replaced batch");
    for (size_t i = 3; i < 6; ++i) {
      Arrive(i, "second batch");
      record_->At(i).listener->OnSuccess(record_->At(i).fileName);
    }
  });
  player_->Step(3);
  EXPECT_EQ(reports_, std::vector<bool>{true});
  EXPECT_EQ(DiskWho("slot2"), "second batch");
}

TEST_F(CloudTransferTest, TooFewRemotePathsOrABadNameIsRefusedAtOnce) {
  // Three files with one remote path cannot be paired, and the name in the next call would leave
  // the save folder. Both are refused inside the call, so no frame is stepped before the reports
  // are read, and no transfer is recorded.
  SaveHelper::StartDownloadFile(files_, {"only-one"}, 0, 0, "i", "k", "t", "e", "b", Recorder());
  SaveHelper::StartUploadFile({"../escape"}, {"r"}, 0, 0, "i", "k", "t", "e", "b", Recorder());
  EXPECT_EQ(reports_, (std::vector<bool>{false, false}));
  EXPECT_EQ(record_->size(), 0u);
}

}  // namespace
