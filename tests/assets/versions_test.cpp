/*
 * Exercises the binary version list and the packed file down to single bytes, including damaged
 * input and a process killed during a merge. Describe turns a name and its bytes into a list
 * entry, Pack builds a packed file from such entries, and PackedBytes cuts an entry back out of
 * the raw file. Versions keeps static tables: LoadVersions fills the server or the package table
 * by its flag, and IsNew and UpdateDisk depend on what was loaded before them. The fixture
 * therefore resets that state around each test.
 */
#include "assets/versions.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "assets/binary_io.h"
#include "assets/file_hash.h"
#include "assets/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using vesk::VFile;
using vesk::Versions;

// Length and hash come from the bytes themselves; offset keeps its default, as the position is not
// known before packing.
VFile Describe(const std::string& name, const std::string& bytes) {
  VFile f;
  f.name = name;
  f.len = static_cast<int64_t>(bytes.size());
  f.hash = vesk::HashText(vesk::Crc32(bytes));
  return f;
}

// Packs `files` (name -> bytes) into a packed file at `path` through loose files.
void Pack(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files) {
  std::vector<vesk::PackedFile::Source> sources;
  std::string folder = fs::path(path).parent_path().string();
  for (const auto& [name, bytes] : files) {
    // The src- prefix keeps these sources apart from loose files that a test places in the same
    // folder under their plain names.
    WriteFile(folder + "/src-" + name, bytes);
    sources.push_back({Describe(name, bytes), folder + "/src-" + name, 0});
  }
  std::string error;
  ASSERT_TRUE(vesk::PackedFile::Write(path, sources, &error)) << error;
  for (const auto& [name, bytes] : files) fs::remove(folder + "/src-" + name);
}

// Slices the file on disk at the entry's absolute offset, so a wrong table shows up as wrong
// bytes. The marker text keeps an absent entry apart from one of length 0, which gives an empty
// string.
std::string PackedBytes(const vesk::PackedFile& p, const std::string& name) {
  const VFile* f = p.Find(name);
  if (!f) return "<missing>";
  return ReadFile(p.path()).substr(static_cast<size_t>(f->offset), static_cast<size_t>(f->len));
}

class VersionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Versions::Reset(); }
  void TearDown() override {
    Versions::Reset();
    // verifyHash is static and one test turns it off; without this line later tests would run with
    // hash checks off.
    Versions::verifyHash = true;
  }
  TempDir dir;
};

TEST_F(VersionsTest, HashTextIsLowerCaseCrc32MostSignificantFirst) {
  // cbf43926 is the standard CRC-32 check value for these nine digits. The line after it shows the
  // padding: 0xabcd still gives eight digits.
  EXPECT_EQ(vesk::HashText(vesk::Crc32("123456789")), "cbf43926");
  EXPECT_EQ(vesk::HashText(0x0000abcd), "0000abcd");
  EXPECT_TRUE(vesk::HashEquals("CBF43926", "cbf43926"));
}

// HashMatches must agree with comparing the formatted text, whatever a list holds.
TEST_F(VersionsTest, HashMatchesAgreesWithTheFormattedHash) {
  const uint32_t crc = vesk::Crc32("123456789");
  // The texts cover mixed case, a wrong last digit, seven and nine digits and characters outside
  // hex. The ones with +, 0x or a trailing space have eight characters and would be read as
  // numbers by a lenient parser such as strtoul, yet they must not match.
  for (const char* hash : {"cbf43926", "CBF43926", "CbF43926", "cbf43927", "0cbf4392", "cbf4392", "cbf439260", "", "cbf4392g",
                           "cbf4392 ", "+bf43926", "0xcbf439"})
    EXPECT_EQ(vesk::HashMatches(crc, hash), vesk::HashEquals(vesk::HashText(crc), hash)) << '"' << hash << '"';
  EXPECT_TRUE(vesk::HashMatches(0, "00000000"));
  EXPECT_TRUE(vesk::HashMatches(0xffffffffu, "FFFFFFFF"));
}

TEST_F(VersionsTest, VersionListRoundTripsAndMakesSubFolders) {
  std::vector<VFile> files{Describe("res", "packed"), Describe("ui_main.content", "abc"), Describe("lua/deep/x.content", "xyz")};
  std::string error;
  ASSERT_TRUE(Versions::SaveVersions(dir / "ver", 42, files, &error)) << error;
  EXPECT_EQ(Versions::LoadVersion(dir / "ver"), 42);
  // True selects the server table, which is why packageTable stays empty below. The table is keyed
  // by the last part of the name, so lua/deep/x.content is found as x.content.
  auto loaded = Versions::LoadVersions(dir / "ver", true);
  ASSERT_EQ(loaded.size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(loaded[i].name, files[i].name);
    EXPECT_EQ(loaded[i].len, files[i].len);
    EXPECT_EQ(loaded[i].hash, files[i].hash);
  }
  EXPECT_TRUE(fs::is_directory(dir / "lua/deep"));
  EXPECT_EQ(Versions::serverTable().count("x.content"), 1u);
  EXPECT_TRUE(Versions::packageTable().empty());
  EXPECT_EQ(Versions::LoadVersion(dir / "missing"), -1);
}

TEST_F(VersionsTest, StringLengthUsesSevenBitGroups) {
  vesk::ByteWriter w;
  w.Str(std::string(300, 'a'));
  // 300 = 0b10_0101100: low group 0x2c with the continuation bit, then 0x02.
  EXPECT_EQ(static_cast<uint8_t>(w.data()[0]), 0xac);
  EXPECT_EQ(static_cast<uint8_t>(w.data()[1]), 0x02);
  EXPECT_EQ(w.data().size(), 302u);
}

TEST_F(VersionsTest, PackedFileRoundTripWithOffsets) {
  Pack(dir / "res", {{"a.content", "first"}, {"sub/b.content", "second!"}, {"empty", ""}});
  vesk::PackedFile p;
  std::string error;
  ASSERT_TRUE(p.Load(dir / "res", &error)) << error;
  ASSERT_EQ(p.files().size(), 3u);
  // Data lies back to back in source order, and "first" has five bytes.
  EXPECT_EQ(p.files()[1].offset, p.files()[0].offset + 5);
  EXPECT_EQ(PackedBytes(p, "a.content"), "first");
  EXPECT_EQ(PackedBytes(p, "b.content"), "second!");  // found without its folder
  EXPECT_EQ(PackedBytes(p, "empty"), "");
  EXPECT_EQ(p.Find("c.content"), nullptr);
}

TEST_F(VersionsTest, IsNewTrustsOnlyWholeFilesPackedOrLoose) {
  WriteFile(dir / "same.content", "same");
  WriteFile(dir / "changed.content", "chanGed");
  WriteFile(dir / "short.content", "abc");
  Pack(dir / "res", {{"packed.content", "in the pack"}, {"flipped.content", "flipped bytes"}, {"empty.cfg", ""}});
  {
    // One byte of the second entry goes bad on the device; its table entry stays.
    std::string bytes = ReadFile(dir / "res");
    // 0x20 turns the f into F and keeps the file's length, so the table still loads and the CRC
    // alone can tell. rfind matches the data, not the entry name flipped.content.
    bytes[bytes.rfind("flipped bytes")] ^= 0x20;
    WriteFile(dir / "res", bytes);
  }
  ASSERT_TRUE(Versions::LoadDisk(dir / "res"));
  std::string error;
  ASSERT_TRUE(Versions::SaveVersions(dir / "pkg", 1, {Describe("res", "x"), Describe("shipped.content", "shipped")}, &error));
  // False selects the package table, so shipped.content is known as packaged although neither dir
  // nor res holds it.
  Versions::LoadVersions(dir / "pkg", false);

  struct Case {
    const char* name;
    std::string bytes;  // what the server lists
    bool expected;
  } cases[] = {
      {"shipped.content", "shipped", true},       // a list saying it shipped does not put it here
      {"packed.content", "in the pack", false},   // matches the packed file
      {"packed.content", "newer in the pack", true},
      {"flipped.content", "flipped bytes", true},  // its table entry is right, its bytes are not
      {"empty.cfg", "", false},                    // an empty entry is whole
      {"missing.content", "x", true},
      {"short.content", "abcd", true},            // length differs
      {"changed.content", "changed", true},       // same length, CRC differs
      {"same.content", "same", false},
  };
  // short.content has 3 bytes against 4 listed and fails on length; changed.content has 7 against
  // 7, so the CRC has to decide.
  for (const Case& c : cases) {
    VFile f = Describe(c.name, c.bytes);
    EXPECT_EQ(Versions::IsNew(dir / c.name, f.len, f.hash), c.expected) << c.name;
  }
  // With hash checks off an equal length is enough: chanGed and changed both have 7 bytes, so the
  // file now counts as current.
  Versions::verifyHash = false;
  VFile f = Describe("changed.content", "changed");
  EXPECT_FALSE(Versions::IsNew(dir / "changed.content", f.len, f.hash));
}

TEST_F(VersionsTest, UpdateDiskMergesNewFilesKeepsListedOnesAndDropsTheRest) {
  Pack(dir / "res", {{"keep.content", "kept bytes"}, {"old.content", "old bytes"}, {"gone.content", "unlisted"}});
  std::string error;
  ASSERT_TRUE(Versions::SaveVersions(dir / "ver", 2,
                                     {Describe("res", "?"), Describe("keep.content", "kept bytes"), Describe("old.content", "new bytes!"),
                                      Describe("fresh.content", "fresh")},
                                     &error));
  // The server table decides what survives the merge, so it must be loaded before UpdateDisk:
  // keep.content is listed and stays, gone.content is not and goes.
  Versions::LoadVersions(dir / "ver", true);
  WriteFile(dir / "old.content", "new bytes!");
  WriteFile(dir / "fresh.content", "fresh");
  ASSERT_TRUE(Versions::UpdateDisk(dir / "res", {Describe("old.content", "new bytes!"), Describe("fresh.content", "fresh")}));

  vesk::PackedFile p;
  ASSERT_TRUE(p.Load(dir / "res", &error)) << error;
  EXPECT_EQ(p.files().size(), 3u);
  EXPECT_EQ(PackedBytes(p, "old.content"), "new bytes!");
  EXPECT_EQ(PackedBytes(p, "fresh.content"), "fresh");
  EXPECT_EQ(PackedBytes(p, "keep.content"), "kept bytes");
  EXPECT_EQ(p.Find("gone.content"), nullptr);
  EXPECT_FALSE(fs::exists(dir / "old.content"));
  EXPECT_FALSE(fs::exists(dir / "fresh.content"));
  EXPECT_FALSE(fs::exists(dir / "res.part"));
}

TEST_F(VersionsTest, UpdateDiskWithAMissingLooseFileKeepsTheOldPackedFile) {
  Pack(dir / "res", {{"keep.content", "kept"}});
  std::string before = ReadFile(dir / "res");
  EXPECT_FALSE(Versions::UpdateDisk(dir / "res", {Describe("absent.content", "never written")}));
  // Comparing the whole file, not just its entries, shows that a merge failing on its source
  // leaves res untouched to the last byte.
  EXPECT_EQ(ReadFile(dir / "res"), before);
}

TEST_F(VersionsTest, CorruptInputsFailWithAMessage) {
  auto le32 = [](int32_t v) {
    vesk::ByteWriter w;
    w.I32(v);
    return w.data();
  };
  // A valid list with one entry, in file order: version, entry count, then name, 64-bit length and
  // hash text.
  vesk::ByteWriter good;
  good.I32(7);
  good.I32(1);
  good.Str("a.content");
  good.I64(3);
  good.Str("00000000");
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "truncated version"},
      {"count cut", le32(7) + "\x01", "truncated entry count"},
      {"huge count", le32(7) + le32(0x7fffffff), "impossible entry count"},
      {"negative count", le32(7) + le32(-1), "impossible entry count"},
      {"entry cut", good.data().substr(0, good.data().size() - 3), "truncated entry hash"},
      {"oversized name", le32(7) + le32(1) + std::string("\xff\xff\xff\x0f", 4) + std::string(64, 'x'), "oversized entry name"},
      {"endless length", le32(7) + le32(1) + std::string(8, '\xff'), "bad length of entry name"},
  };
  // "entry cut" loses the last 3 of 8 hash digits while the length prefix still says 8. "oversized
  // name" encodes 33554431 in seven-bit groups with 64 bytes behind it, and "endless length" sets
  // the continuation bit in eight bytes running.
  for (const Case& c : cases) {
    WriteFile(dir / "ver", c.bytes);
    int32_t version;
    std::vector<VFile> files;
    std::string error;
    EXPECT_FALSE(Versions::ReadVersions(dir / "ver", &version, &files, &error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(Versions::LoadVersions(dir / "ver", true).empty()) << c.what;
  }
  // A packed file whose table promises more bytes than it holds.
  vesk::ByteWriter packed;
  // A packed file starts with its entry count, without a version. This table promises 1000 bytes
  // and five follow.
  packed.I32(1);
  packed.Str("a.content");
  packed.I64(1000);
  packed.Str("00000000");
  WriteFile(dir / "res", packed.data() + "short");
  vesk::PackedFile p;
  std::string error;
  EXPECT_FALSE(p.Load(dir / "res", &error));
  EXPECT_NE(error.find("runs past the end"), std::string::npos) << error;
  EXPECT_FALSE(Versions::LoadDisk(dir / "res"));
}

// Lists and packed files come over plain HTTP: a name that would reach
// outside the update folder fails the whole list, and makes no folder.
TEST_F(VersionsTest, NamesThatLeaveTheFolderFailTheListAndThePackedFile) {
  // The NUL case passes its length explicitly, because a string built from the plain literal would
  // end at a.content and lose the rest.
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"parent", "../../victim.txt"},
      {"parent folders", "../../made/by/server/x.content"},
      {"parent inside", "a/../../b.content"},
      {"absolute", "/tmp/victim.txt"},
      {"backslash", "..\\victim.txt"},
      {"NUL", std::string("a.content\0../x", 15)},
      {"empty", ""},
      {"dot folder", "./a.content"},
      {"empty folder", "a//b.content"},
      {"trailing slash", "a/"},
  };
  // The list lies three folders down, so ../../made would land in deep, inside the temporary
  // folder, where the listing at the end can see it.
  fs::create_directories(dir / "deep/er/DLC");
  const std::string list = dir / "deep/er/DLC/ver";
  for (const Case& c : cases) {
    vesk::ByteWriter w;
    w.I32(3);
    w.I32(2);
    // A valid res entry comes first, so one bad name has to fail the list as a whole.
    for (const std::string& name : {std::string("res"), c.name}) {
      w.Str(name);
      w.I64(1);
      w.Str("00000000");
    }
    // The 64 zero bytes are more than the two one-byte entries claim, so the refusal cannot come
    // from a short file.
    WriteFile(list, w.data() + std::string(64, '\0'));
    int32_t version;
    std::vector<VFile> files;
    std::string error;
    EXPECT_FALSE(Versions::ReadVersions(list, &version, &files, &error)) << c.what;
    EXPECT_NE(error.find("entry name with"), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(Versions::LoadVersions(list, true).empty()) << c.what;
    // The same table as a packed file's.
    WriteFile(dir / "res", w.data().substr(4) + std::string(64, '\0'));
    vesk::PackedFile p;
    EXPECT_FALSE(p.Load(dir / "res", &error)) << c.what;
  }
  EXPECT_FALSE(fs::exists(dir / "made"));
  EXPECT_FALSE(fs::exists(dir / "deep/made"));
  std::vector<std::string> made;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) made.push_back(e.path().lexically_relative(dir.path()).string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"deep", "deep/er", "deep/er/DLC", "deep/er/DLC/ver", "res"}));
}

// A process killed at any moment of UpdateDisk leaves the old or the new packed file.
TEST_F(VersionsTest, KilledUpdateDiskLeavesAReadablePackedFile) {
  const std::string big(256 * 1024, 'b');
  const std::vector<std::pair<std::string, std::string>> setA{{"one.content", std::string(200 * 1024, 'a')}, {"two.content", big}};
  const std::vector<std::pair<std::string, std::string>> setB{{"one.content", std::string(300 * 1024, 'A')}, {"two.content", big}};
  Pack(dir / "res", setA);
  std::string error;
  // The entries are listed with the length and hash of empty bytes, yet two.content must survive,
  // so a merge has to keep it by its name.
  ASSERT_TRUE(Versions::SaveVersions(dir / "ver", 1, {Describe("res", ""), Describe("one.content", ""), Describe("two.content", "")}, &error));
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The parent does not load the list, so the child would otherwise have an empty server table
      // and two.content would count as unlisted.
      Versions::LoadVersions(dir / "ver", true);
      // Loops until killed, so the child cannot fall through into the parent's checks. It begins
      // with setB because res starts out holding setA, and it rewrites the loose file for each
      // merge because a successful one deletes it.
      for (int i = 0;; ++i) {
        const auto& set = i % 2 ? setA : setB;
        WriteFile(dir / "one.content", set[0].second);
        Versions::UpdateDisk(dir / "res", {Describe("one.content", set[0].second)});
      }
    }
    // Waits 2000 to 31999 microseconds. The fixed seed repeats the delays, but where a kill lands
    // still depends on scheduling, hence the twelve rounds.
    usleep(2000 + random() % 30000);
    kill(child, SIGKILL);
    // Returns once the child is gone, so it can no longer be writing res when the parent loads it.
    waitpid(child, nullptr, 0);

    vesk::PackedFile p;
    ASSERT_TRUE(p.Load(dir / "res", &error)) << "round " << round << ": " << error;
    ASSERT_EQ(p.files().size(), 2u);
    std::string one = PackedBytes(p, "one.content");
    EXPECT_TRUE(one == setA[0].second || one == setB[0].second) << "round " << round;
    // Ties the table to the data it describes: the hash and the bytes must come from the same
    // merge.
    EXPECT_EQ(vesk::HashText(vesk::Crc32(one)), p.Find("one.content")->hash);
    EXPECT_EQ(PackedBytes(p, "two.content"), big);
  }
}

}  // namespace
