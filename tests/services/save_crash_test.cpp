// A save killed at any moment leaves the previous save or the new one, whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "service_fixture.h"
#include "services/save_file.h"
#include "services/save_helper.h"

namespace {

constexpr int kKeys = 8;

// Every value of generation g is derived from g, so a file mixing two
// generations, or cut short, is caught.
void FillGeneration(int g) {
  std::string payload(64 * 1024, static_cast<char>('a' + g % 26));
  for (int k = 0; k < kKeys; ++k) {
    SaveHelper::SaveNumber("n" + std::to_string(k), g * 100 + k, "crash/slot");
    SaveHelper::SaveString("s" + std::to_string(k), std::to_string(g) + payload, "crash/slot");
  }
}

int GenerationOf(const savedata::Values& values) {
  int g = static_cast<int>(std::get<double>(values.at("n0"))) / 100;
  std::string payload(64 * 1024, static_cast<char>('a' + g % 26));
  for (int k = 0; k < kKeys; ++k) {
    if (std::get<double>(values.at("n" + std::to_string(k))) != g * 100 + k) return -1;
    if (std::get<std::string>(values.at("s" + std::to_string(k))) != std::to_string(g) + payload) return -1;
  }
  return g;
}

bool TemporaryFileIn(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().find(".tmp") != std::string::npos) return true;
  return false;
}

using SaveCrashTest = ServiceFixture;

TEST_F(SaveCrashTest, KilledWhileSavingLeavesAWholeSave) {
  ASSERT_TRUE(SaveHelper::Init().ok());
  FillGeneration(0);
  ASSERT_TRUE(SaveHelper::SaveAllData("crash/slot").ok());
  const std::string path = SaveHelper::OnDiskPath("crash/slot");
  const std::string folder = std::filesystem::path(path).parent_path().string();

  std::mt19937 random(12345);
  int lastSeen = 0;
  int cutMidWrite = 0;  // rounds whose kill left a half-written temporary file
  for (int round = 0; round < 25; ++round) {
    // The child tells of each finished save, so the kill comes after it got going.
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(saved[0]);
      ::fcntl(saved[1], F_SETFL, O_NONBLOCK);
      for (int g = lastSeen + 1;; ++g) {
        FillGeneration(g);
        if (!SaveHelper::SaveAllData("crash/slot").ok()) ::_exit(3);
        [[maybe_unused]] ssize_t n = ::write(saved[1], "s", 1);
      }
    }
    ::close(saved[1]);
    char note;
    bool started = ::read(saved[0], &note, 1) == 1;
    if (started && round % 2 == 0) ::usleep(std::uniform_int_distribution<int>(0, 8000)(random));
    // Other rounds aim inside a write: the kill comes as soon as a temporary file shows up.
    for (int i = 0; started && round % 2 == 1 && i < 1000000 && !TemporaryFileIn(folder); ++i) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(saved[0]);
    ASSERT_TRUE(started) << "the saving child ended before its first save";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself, status " << status;

    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename().string().find(".tmp") != std::string::npos) {
        ++cutMidWrite;  // cleared, so each round counts only its own kill
        std::filesystem::remove(entry.path());
      }
    }
    ServiceResult<savedata::Values> read = savedata::ReadSaveFile(path);
    ASSERT_TRUE(read.ok()) << "round " << round << ": " << read.error();
    int g = GenerationOf(read.value());
    ASSERT_GT(g, lastSeen) << "round " << round << ": mixed or older values";
    lastSeen = g;
  }
  EXPECT_GT(cutMidWrite, 0) << "no kill landed inside a save";
  // The parent's own store reads the survivor too.
  ASSERT_TRUE(SaveHelper::RecoverFromFile("crash/slot").ok());
  EXPECT_EQ(SaveHelper::GetNumber("n1", "crash/slot", -1).value(), lastSeen * 100 + 1);
}

}  // namespace
