/*
 * Exercises SaveHelper on real files in the fixture's temporary folder. Values go into a cache
 * first and reach the disk with SaveAllData; RecoverFromFile goes back to what the file holds.
 * Calling Init a second time plays the next launch, so reads after it show what was really stored.
 * Several tests write raw bytes at OnDiskPath to set up files that no save call would produce.
 */
#include "services/save_helper.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "service_fixture.h"

namespace {

class SaveHelperTest : public ServiceFixture {
 protected:
  void SetUp() override {
    ServiceFixture::SetUp();
    // Comes after the base SetUp because Init fails without a player. A failed assertion here
    // makes googletest skip the test body.
    ASSERT_TRUE(SaveHelper::Init().ok());
  }
  std::string DiskPath(const std::string& file) { return SaveHelper::OnDiskPath(file); }
  // Binary mode keeps the bytes as they are, so comparisons are exact. A missing file reads as an
  // empty string.
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static void WriteRaw(const std::string& path, const std::string& bytes) {
    // ofstream creates no folders, and the save folder may not exist before the first save.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
};

TEST_F(SaveHelperTest, AbsentKeyGivesDefaultAndSavedValueIsReadBeforeWriting) {
  EXPECT_EQ(SaveHelper::GetString("name", "slot1", "nobody").value(), "nobody");
  EXPECT_EQ(SaveHelper::GetNumber("gold", "slot1", -1).value(), -1);
  // Asked after the two reads above, so it also shows that handing out a default doesn't store it.
  EXPECT_FALSE(SaveHelper::HaveData("name", "slot1").value());

  ASSERT_TRUE(SaveHelper::SaveString("name", "阿月", "slot1").ok());
  ASSERT_TRUE(SaveHelper::SaveNumber("gold", 1234.5, "slot1").ok());
  EXPECT_EQ(SaveHelper::GetString("name", "slot1", "nobody").value(), "阿月");
  EXPECT_EQ(SaveHelper::GetNumber("gold", "slot1", -1).value(), 1234.5);
  EXPECT_FALSE(SaveHelper::FileExists("slot1").value()) << "nothing reaches the disk before SaveAllData";

  // A key holding the other kind of value reads as absent.
  EXPECT_EQ(SaveHelper::GetNumber("name", "slot1", 7).value(), 7);
  EXPECT_EQ(SaveHelper::GetString("gold", "slot1", "x").value(), "x");
}

TEST_F(SaveHelperTest, SavedFileSurvivesANewRunAndRecoverDiscardsUnsavedValues) {
  ASSERT_TRUE(SaveHelper::SaveNumber("level", 3, "hero/main").ok());
  ASSERT_TRUE(SaveHelper::SaveString("title", "knight", "hero/main").ok());
  ASSERT_TRUE(SaveHelper::SaveAllData("hero/main").ok());
  EXPECT_TRUE(SaveHelper::FileExists("hero/main").value());

  ASSERT_TRUE(SaveHelper::SaveNumber("level", 99, "hero/main").ok());
  ASSERT_TRUE(SaveHelper::SaveNumber("unsaved", 1, "hero/main").ok());
  // Recovery replaces the whole cached set instead of merging: level falls back from 99 to 3, and
  // the key that was never on disk disappears.
  ASSERT_TRUE(SaveHelper::RecoverFromFile("hero/main").ok());
  EXPECT_EQ(SaveHelper::GetNumber("level", "hero/main", 0).value(), 3);
  EXPECT_FALSE(SaveHelper::HaveData("unsaved", "hero/main").value());

  ASSERT_TRUE(SaveHelper::Init().ok());  // a fresh cache, as in the next launch
  EXPECT_EQ(SaveHelper::GetString("title", "hero/main", "").value(), "knight");
  std::vector<std::string> keys = SaveHelper::GetKeys("hero/main").value();
  // Compared as a vector, so the order of the keys counts as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"level", "title"}));
}

TEST_F(SaveHelperTest, DeleteDataAndDeleteFile) {
  ASSERT_TRUE(SaveHelper::SaveNumber("a", 1, "s").ok());
  ASSERT_TRUE(SaveHelper::SaveNumber("b", 2, "s").ok());
  ASSERT_TRUE(SaveHelper::DeleteData("a", "s").ok());
  EXPECT_EQ(SaveHelper::GetKeys("s").value(), std::vector<std::string>{"b"});
  ASSERT_TRUE(SaveHelper::SaveAllData("s").ok());
  ASSERT_TRUE(SaveHelper::DeleteFile("s").ok());
  EXPECT_FALSE(SaveHelper::FileExists("s").value());
  EXPECT_FALSE(SaveHelper::HaveData("b", "s").value()) << "the cached copy goes with the file";
}

TEST_F(SaveHelperTest, CorruptFileIsReportedAndNeverOverwritten) {
  // Cut off right after "12", as an interrupted write would leave it. A lenient reader could take
  // gold as 12, so the whole file has to be refused.
  const std::string broken = "{\"format\":\"bramblecrest-save\",\"version\":1,\"values\":{\"gold\":12";
  WriteRaw(DiskPath("slot2"), broken);

  ServiceResult<double> read = SaveHelper::GetNumber("gold", "slot2", 0);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find("slot2"), std::string::npos) << read.error();
  // Even a cached write is refused. If it were accepted, a later SaveAllData would replace the
  // broken file with one holding only gold.
  EXPECT_FALSE(SaveHelper::SaveNumber("gold", 1, "slot2").ok());
  EXPECT_FALSE(SaveHelper::SaveAllData("slot2").ok());
  EXPECT_FALSE(SaveHelper::RecoverFromFile("slot2").ok());
  EXPECT_EQ(ReadAll(DiskPath("slot2")), broken);

  // Deleting is the scripts' explicit way out.
  ASSERT_TRUE(SaveHelper::DeleteFile("slot2").ok());
  EXPECT_TRUE(SaveHelper::SaveNumber("gold", 1, "slot2").ok());
}

TEST_F(SaveHelperTest, UnreadableContentsTable) {
  // Each entry breaks a different rule: an empty file, text that isn't JSON, a top level that
  // isn't an object, a missing format, an unknown version, and values that are neither number nor
  // string.
  const char* cases[] = {
      "",
      "not json",
      "[1,2]",
      "{\"values\":{}}",
      "{\"format\":\"bramblecrest-save\",\"version\":99,\"values\":{}}",
      "{\"format\":\"bramblecrest-save\",\"version\":1,\"values\":{\"k\":[1]}}",
      "{\"format\":\"bramblecrest-save\",\"version\":1,\"values\":{\"k\":null}}",
  };
  for (const char* contents : cases) {
    WriteRaw(DiskPath("bad"), contents);
    // Starts from an empty cache, so nothing remembered from the previous contents answers for
    // these.
    ASSERT_TRUE(SaveHelper::Init().ok());
    EXPECT_FALSE(SaveHelper::GetKeys("bad").ok()) << contents;
    EXPECT_EQ(ReadAll(DiskPath("bad")), contents);
  }
}

TEST_F(SaveHelperTest, NamesThatLeaveTheSaveFolderAndNonFiniteNumbersAreRefused) {
  // "./x" and "a\\b" wouldn't climb out of the folder here, yet they are refused as well: "./x"
  // would be a second name for the file "x".
  for (const char* name : {"", "../outside", "/etc/passwd", "a/../../b", "./x", "a\\b"}) {
    EXPECT_FALSE(SaveHelper::SaveString("k", "v", name).ok()) << name;
    EXPECT_FALSE(SaveHelper::FileExists(name).ok()) << name;
  }
  EXPECT_FALSE(SaveHelper::SaveNumber("k", std::numeric_limits<double>::infinity(), "s").ok());
  EXPECT_FALSE(SaveHelper::SaveNumber("k", std::nan(""), "s").ok());
  // A refused number must leave no key behind, not even in the cache.
  EXPECT_FALSE(SaveHelper::HaveData("k", "s").value());
}

TEST_F(SaveHelperTest, NamesHoldingNulAreRefusedInsteadOfSharingAFile) {
  // The length is given because the constructor would otherwise stop at the NUL: 5 letters, the
  // NUL and 3 letters make 9. Cut at the NUL, both names would become "alias", the file checked
  // for at the end.
  const std::string one("alias\0one", 9), two("alias\0two", 9);
  EXPECT_FALSE(SaveHelper::SaveString("k", "1", one).ok());
  EXPECT_FALSE(SaveHelper::SaveAllData(two).ok());
  EXPECT_FALSE(SaveHelper::FileExists(one).ok());
  EXPECT_FALSE(SaveHelper::DeleteFile(two).ok());
  EXPECT_FALSE(std::filesystem::exists(DiskPath("alias")));
}

// Temporary files of saves killed mid-write are removed at the next Init;
// the temporary file of a writer still alive is left alone.
TEST_F(SaveHelperTest, InitRemovesTemporaryFilesOfDeadWriters) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // _exit skips the exit handlers and buffers inherited from the test process.
  if (child == 0) ::_exit(0);
  // Until it is reaped, an ended child stays as a zombie and its pid still counts as existing.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);  // its pid is now free
  const std::string dead = ".tmp" + std::to_string(child);
  // The parent of the test process is a writer that is still running and isn't the test itself.
  const std::string alive = ".tmp" + std::to_string(::getppid());
  ASSERT_TRUE(SaveHelper::SaveString("k", "v", "deep/slot").ok());
  ASSERT_TRUE(SaveHelper::SaveAllData("deep/slot").ok());
  // Covers a dead writer at the top level and in a subfolder, a live writer, and a name that
  // merely starts like a temporary one but has no pid after ".tmp".
  for (const std::string& name : {"slot" + dead, "deep/slot" + dead, "keep" + alive, std::string("notes.tmpx")})
    WriteRaw(DiskPath(name), "partial");
  ASSERT_TRUE(SaveHelper::Init().ok());
  EXPECT_FALSE(std::filesystem::exists(DiskPath("slot" + dead)));
  EXPECT_FALSE(std::filesystem::exists(DiskPath("deep/slot" + dead)));
  EXPECT_TRUE(std::filesystem::exists(DiskPath("keep" + alive)));
  EXPECT_TRUE(std::filesystem::exists(DiskPath("notes.tmpx")));
  // The finished save next to the removed leftover must still be readable.
  EXPECT_EQ(SaveHelper::GetString("k", "deep/slot", "").value(), "v");
}

TEST_F(SaveHelperTest, NumbersAndTextsRoundTripExactly) {
  // Values that lose digits when printed too short: 0.1 has no exact binary form, 5e-324 is the
  // smallest positive double, and 9007199254740993 is 2^53 + 1, which the compiler already rounds
  // to a neighbouring double.
  const double numbers[] = {0.1, -0.0, 1e300, 5e-324, 9007199254740993.0, -123456789.125};
  for (size_t i = 0; i < std::size(numbers); ++i)
    ASSERT_TRUE(SaveHelper::SaveNumber("n" + std::to_string(i), numbers[i], "nums").ok());
  // Holds what JSON must escape (newline, quotes, backslash, tab, a control character) along with
  // multi-byte UTF-8.
  const std::string text = std::string("line\nbreak \"quoted\" \\ tab\t ") + "\x01" + "表情😀";
  ASSERT_TRUE(SaveHelper::SaveString("t", text, "nums").ok());
  ASSERT_TRUE(SaveHelper::SaveAllData("nums").ok());
  ASSERT_TRUE(SaveHelper::Init().ok());
  // The default of 42 isn't among the numbers, so a lost key can't pass as a match.
  for (size_t i = 0; i < std::size(numbers); ++i)
    EXPECT_EQ(SaveHelper::GetNumber("n" + std::to_string(i), "nums", 42).value(), numbers[i]);
  EXPECT_EQ(SaveHelper::GetString("t", "nums", "").value(), text);
}

// A plain TEST, because the fixture would create the player whose absence is being tested.
TEST(SaveHelperWithoutPlayer, InitFailsAndCallsReportNotInitialised) {
  // No player exists here; the store stays unusable instead of writing to a guess.
  EXPECT_FALSE(SaveHelper::Init().ok());
  EXPECT_FALSE(SaveHelper::GetKeys("slot1").ok());
}

}  // namespace
