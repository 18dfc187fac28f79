// The content build, run as the bcpack program.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "assets/support/temp_dir.h"
#include "assets/versions.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::RunBcpack;
using testsupport::TempDir;

// Keys each regular file by its path relative to root, so two trees in different folders can be
// compared entry by entry. Folders leave no entry, so an empty one goes unnoticed.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path().string());
  return files;
}

// Turns the ordered list of a ver file into a lookup by name. A failed read is recorded without
// ending the test, and the caller goes on with whatever was read. Should a name occur twice, the
// later entry wins.
std::map<std::string, vesk::VFile> Entries(const std::string& verPath, int32_t* version) {
  std::vector<vesk::VFile> files;
  std::string error;
  EXPECT_TRUE(vesk::Versions::ReadVersions(verPath, version, &files, &error)) << error;
  std::map<std::string, vesk::VFile> byName;
  for (const auto& f : files) byName[f.name] = f;
  return byName;
}

// Gives each test its own copy of the fixture source under tmp/src, so a test may edit or break it
// without touching the others.
class BcpackTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::copy(testsupport::FixtureSource(), tmp / "src", fs::copy_options::recursive); }
  // The value of out is a folder name below tmp, while extra goes onto the command line as it
  // stands, so it may hold several options.
  int Build(const std::string& out, const std::string& extra = "") {
    return RunBcpack("--source " + (tmp / "src") + " --out " + (tmp / out) + " " + extra, &output);
  }
  TempDir tmp;
  std::string output;
};

TEST_F(BcpackTest, SameInputGivesByteIdenticalOutput) {
  ASSERT_EQ(Build("a", "--version 3"), 0) << output;
  ASSERT_EQ(Build("b", "--version 3"), 0) << output;
  auto a = Tree(tmp / "a"), b = Tree(tmp / "b");
  // Equal counts make the one-way loop below sufficient: if every name of a is in b and the sizes
  // match, b has no extra files. In the loop, count comes first because b[name] would insert an
  // empty entry for a missing name.
  EXPECT_EQ(a.size(), b.size());
  for (const auto& [name, bytes] : a) EXPECT_TRUE(b.count(name) && b[name] == bytes) << name;
  for (const char* folder : {"zr_android_release_new", "zr_ios_release", "zr_windows_release"}) {
    for (const char* file : {"ver", "res", "manifest.kelpad", "assets_luabytes.content", "assets_ui_main.content"})
      EXPECT_TRUE(a.count(std::string(folder) + "/" + file)) << folder << "/" << file;
  }
  EXPECT_TRUE(a.count("packaged/res"));
  // No --app-version was given here. The layout test below passes one and reads this file back.
  EXPECT_FALSE(a.count("zr_android_release_new/gameversion.txt"));
}

TEST_F(BcpackTest, OneChangedFileChangesOnlyItsBundleBesideManifestAndPackedFile) {
  ASSERT_EQ(Build("a", "--version 3"), 0) << output;
  // Must come between the two builds: it is the only source file that differs, so every changed
  // entry has to stem from it.
  testsupport::WriteFile(tmp / "src/UI/Common/style.json", "{\"font\":\"NotoSerifCJK\",\"size\":24}\n");
  ASSERT_EQ(Build("b", "--version 4"), 0) << output;
  int32_t va = 0, vb = 0;
  auto a = Entries(tmp / "a/zr_android_release_new/ver", &va);
  auto b = Entries(tmp / "b/zr_android_release_new/ver", &vb);
  EXPECT_EQ(va, 3);
  EXPECT_EQ(vb, 4);
  // The loop below walks only the names of a, so this check is what catches an entry that exists
  // only in b.
  ASSERT_EQ(a.size(), b.size());
  std::set<std::string> changed;
  for (const auto& [name, f] : a)
    if (!b.count(name) || b[name].hash != f.hash || b[name].len != f.len) changed.insert(name);
  // The manifest records every bundle's hash, and "res" packs them all.
  EXPECT_EQ(changed, (std::set<std::string>{"assets_ui_common.content", "manifest.kelpad", "res"}));
}

TEST_F(BcpackTest, LayoutsListResFirstAndLooseFilesWithoutIt) {
  ASSERT_EQ(Build("out", "--packaged loose --platforms ios --app-version 1.2.0 --force-update --download-url https://example.test/app"), 0)
      << output;
  std::vector<vesk::VFile> release, packaged;
  int32_t version = 0;
  std::string error;
  ASSERT_TRUE(vesk::Versions::ReadVersions(tmp / "out/zr_ios_release/ver", &version, &release, &error)) << error;
  ASSERT_TRUE(vesk::Versions::ReadVersions(tmp / "out/packaged/ver", &version, &packaged, &error)) << error;
  ASSERT_FALSE(release.empty());
  EXPECT_EQ(release[0].name, "res");
  EXPECT_EQ(release[0].len, static_cast<int64_t>(fs::file_size(tmp / "out/zr_ios_release/res")));
  // The loose layout lists everything the release does except "res", hence the difference of one.
  EXPECT_EQ(packaged.size() + 1, release.size());
  for (const auto& f : packaged) EXPECT_TRUE(fs::exists(tmp / ("out/packaged/" + f.name))) << f.name;
  EXPECT_FALSE(fs::exists(tmp / "out/zr_android_release_new"));
  auto app = nlohmann::json::parse(ReadFile(tmp / "out/zr_ios_release/gameversion.txt"));
  EXPECT_EQ(app["Name"], "1.2.0");
  EXPECT_EQ(app["ForceUpdate"], true);
  EXPECT_EQ(app["DownloadUrl"], "https://example.test/app");
  // One progress line per bundle (7 folders with files) and a summary.
  size_t lines = 0;
  // Resuming at p + 1 steps past the match just counted; resuming at p would find it again
  // forever.
  for (size_t p = output.find("] assets_"); p != std::string::npos; p = output.find("] assets_", p + 1)) ++lines;
  EXPECT_EQ(lines, 7u) << output;
  // No --version was passed, so this also pins the version used by default.
  EXPECT_NE(output.find("built 7 bundles with 7 assets, content version 1"), std::string::npos) << output;
}

TEST_F(BcpackTest, BadInputGivesAClearErrorNamingTheFile) {
  // The link's target is never created, so the name shows up in the folder but cannot be opened.
  // Unlike removed read permission, this fails for root as well.
  fs::create_symlink(tmp / "nowhere.png", tmp / "src/Textures/broken.png");
  EXPECT_NE(Build("out"), 0);
  EXPECT_NE(output.find("cannot read " + (tmp / "src/Textures/broken.png")), std::string::npos) << output;

  // Removes the first fault, so that the next failure can only come from the .deps file.
  fs::remove(tmp / "src/Textures/broken.png");
  testsupport::WriteFile(tmp / "src/Config/.deps", "No/Such/Folder\n");
  EXPECT_NE(Build("out"), 0);
  EXPECT_NE(output.find((tmp / "src/Config/.deps") + ": no folder No/Such/Folder"), std::string::npos) << output;

  // The bad .deps file is still in src, but this run points at another source folder, so the
  // message must name that one.
  EXPECT_NE(RunBcpack("--source " + (tmp / "absent") + " --out " + (tmp / "out"), &output), 0);
  EXPECT_NE(output.find(tmp / "absent"), std::string::npos) << output;
  EXPECT_NE(RunBcpack("--version x --source a --out b", &output), 0);
  EXPECT_NE(output.find("--version"), std::string::npos) << output;
  EXPECT_EQ(RunBcpack("--help", &output), 0);
  EXPECT_NE(output.find("usage: bcpack"), std::string::npos);
}

}  // namespace
