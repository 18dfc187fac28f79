/*
 * Checks the platform paths, stored settings and file naming rules the application relies on. The
 * AppConst functions take no player argument, so each test builds a TestPlayer for the wanted
 * platform first and then compares the result with that player's folders. The path helpers and the
 * game settings are checked without a player.
 */
#include <gtest/gtest.h>

#include "app/app_const.h"
#include "app/game_setting.h"
#include "app/path_utils.h"
#include "support/test_player.h"

using engine::RuntimePlatform;
using testing_support::TestPlayer;

TEST(AppConst, DataPathByPlatform) {
  struct Case {
    RuntimePlatform platform;
    // A function and not a string, because the expected path depends on folders known only once
    // the case's player exists.
    std::string (*expected)(engine::Application&);
  };
  const Case cases[] = {
      {RuntimePlatform::Android, [](engine::Application& a) { return a.persistentDataPath() + "/bramblecrest/"; }},
      {RuntimePlatform::IOS, [](engine::Application& a) { return a.persistentDataPath() + "/bramblecrest/"; }},
      {RuntimePlatform::Editor, [](engine::Application& a) { return a.dataPath() + "/StreamingAssets/"; }},
      {RuntimePlatform::Desktop, [](engine::Application& a) { return a.persistentDataPath() + "/bramblecrest/"; }},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so it is gone before the next platform's player is made.
    TestPlayer p(c.platform);
    EXPECT_EQ(AppConst::DataPath(), c.expected(p->application())) << engine::PlatformName(c.platform);
  }
}

TEST(AppConst, AppContentPathByPlatform) {
  struct Case {
    RuntimePlatform platform;
    std::string prefix, suffix;
  };
  for (const Case& c : {Case{RuntimePlatform::IOS, "", "/data/Raw/"},
                        Case{RuntimePlatform::Android, "jar:file://", "/data!/assets/"},
                        Case{RuntimePlatform::Desktop, "", "/streaming/"}}) {
    TestPlayer p(c.platform);
    EXPECT_EQ(AppConst::AppContentPath(), c.prefix + p.dir.path() + c.suffix) << engine::PlatformName(c.platform);
  }
}

TEST(AppConst, SharedVariablesAreComputedPerRunAndWritable) {
  TestPlayer p(RuntimePlatform::Android);
  auto& v = AppConst::vars();
  EXPECT_EQ(v.AssetManifestFile, p->application().persistentDataPath() + "/bramblecrest/asset/asset");
  EXPECT_EQ(v.PrefabPath, p.dir.path() + "/data/Prefabs/");
  // Compared as text: the ".." stays unresolved and the folder name must match letter for letter.
  EXPECT_EQ(v.UploadPath_Android, p.dir.path() + "/data/../UploadFiles/Andorid/");
  EXPECT_EQ(v.AndroidResoureceUrl, AppConst::ResOSS() + "zr_android_release_new/");
  EXPECT_EQ(AppConst::ResoureceUrl(), v.AndroidResoureceUrl);
  EXPECT_EQ(v.CurProjectDir.back(), '/');
  // Written through the reference and read back through a new call, which shows that vars() hands
  // out shared state and not a copy.
  v.UpdateMode = true;
  EXPECT_TRUE(AppConst::vars().UpdateMode);
}

TEST(AppConst, LuaByteModeIsTheStoredIntegerOne) {
  TestPlayer p;
  // Only 1 means true; 2 reads as false although it is not zero.
  for (auto [stored, expected] : {std::pair{1, true}, std::pair{2, false}, std::pair{0, false}}) {
    p->prefs().SetInt("LuaByteMode", stored);
    EXPECT_EQ(AppConst::LuaByteMode(), expected) << stored;
  }
  p->prefs().DeleteKey("LuaByteMode");
  EXPECT_FALSE(AppConst::LuaByteMode());
  AppConst::SetLuaByteMode(true);
  EXPECT_EQ(p->prefs().GetInt("LuaByteMode"), 1);
  AppConst::SetDebugMode(true);
  EXPECT_FALSE(AppConst::DebugMode());
}

TEST(PathUtils, BundleNames) {
  EXPECT_EQ(PathUtils::PathToBundleName(""), std::nullopt);
  // The result is in lower case, both kinds of slash become underscores, the file's own extension
  // stays and ".content" is appended.
  EXPECT_EQ(PathUtils::PathToBundleName("UI\\Main/Login.txt"), "ui_main_login.txt.content");
}

TEST(PathUtils, FileNamesWithDigest) {
  struct Case {
    const char *name, *md5, *expected;
  };
  // The digest goes in before the last dot, so a.b.c with x gives a.b.x.c. Without a dot it is
  // appended, and a lone leading dot counts as none: .hidden becomes .hidden.d1. The two version
  // files keep their names.
  for (const Case& c : {Case{"version.txt", "abc", "version.txt"}, Case{"ui_main.content", "abc", "ui_main.abc.content"},
                        Case{"readme", "d1", "readme.d1"}, Case{".hidden", "d1", ".hidden.d1"},
                        Case{"a.b.c", "x", "a.b.x.c"}, Case{"LuaVersion.json", "x", "LuaVersion.json"}}) {
    EXPECT_EQ(PathUtils::GetFileNameWithMd5(c.name, c.md5), c.expected) << c.name;
  }
}

TEST(GameSetting, DefaultsAndTheKeySetting) {
  // One instance serves the whole process, so these defaults hold only while no earlier test has
  // changed them.
  GameSetting& g = GameSetting::Instance();
  EXPECT_EQ(g.MobileType, 1);
  EXPECT_EQ(g.DeviceID, "00-E1-4C-36-F5-C8");
  EXPECT_EQ(g.ScreenX, 860);
  EXPECT_EQ(g.ScreenY, 460);
  EXPECT_EQ(g.RetailID, "0000");
  EXPECT_FALSE(g.Pid.has_value());
  EXPECT_EQ(GameSetting::ClientPasswordKey(), "w2=5=8pd");
}
