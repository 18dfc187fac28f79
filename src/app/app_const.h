/*
 * Gathers the shell's constants, its script-writable variables and its computed properties in two
 * classes with static members only. The constants are fixed at compile time; the variables live in
 * one static set per class, reached through vars(), which fills it on the first call in a player
 * run. Properties such as DataPath bypass that set and ask the player each time.
 */
#pragma once
// Fixed names and computed locations of the shell.
#include <string>

class AppConst {
 public:
  static constexpr const char* AppName = "Bramblecrest";
  // AppConst::vars() spells out "asset" and "lua" itself, so changing these two constants alone
  // does not move the computed paths.
  static constexpr const char* AssetBundleFolderName = "asset";
  static constexpr const char* LuaBundleFolderName = "lua";
  static constexpr const char* ManifestAssetName = "AssetBundleManifest";
  // Passed to the event manager's Update by AppMgr's per-frame action.
  static constexpr int EventMaxTime = 20;
  static constexpr const char* AppPrefix = "Bramblecrest_";
  static constexpr const char* ShareBundlePrefix = "shareBundle";
  static constexpr const char* AssetBundle_ExtName = ".content";
  static constexpr const char* StreamDir = "StreamingAssets";
  // The three suffixes are appended directly to ResOSS().
  static constexpr const char* WindowsUrlProfix = "zr_windows_release/";
  static constexpr const char* IosUrlProfix = "zr_ios_release/";
  static constexpr const char* AndroidUrlProfix = "zr_android_release_new/";
  static constexpr bool IsSdkPackage = true;
  static constexpr const char* EditorMenuPathName = "Framework_Tool/";

  // Deployment settings "ResOSS" and "ResourceBucketName".
  static std::string ResOSS();
  static std::string ResourceBucketName();

  // Shared variables: computed when first used in a run, then changed only
  // by writes (scripts may assign them).
  struct Vars {
    // Both flags return to these defaults when a new run refills the set.
    bool UpdateMode = false;
    bool LuaBundleMode = true;
    // A new name here also needs an assignment in vars() and, for scripts to see it, a line in
    // app_lua.cpp.
    std::string CurProjectDir, PrefabPath, ScenePath, SoloAssetsPath, SeparateAssetsPath, PackAssetsPath,
        AltasPath, ModelFilePath, TiledSetPath, TMPFontPath, ShaderBundleName, AssetBundlePath, LuaBundlePath,
        AssetManifestFile, StreamingBundlePath, AndroidStreamingBundlePath, VersionFileName, VersionFilePath,
        UpdateVersionFileName, UpdateVersionFilePath, PlatformFileName, PlatformFilePath, ManifestBundleName,
        EditorConfigPath, AnimaInfoFile, WindowsResoureceUrl, IOSResoureceUrl, AndroidResoureceUrl,
        UploadPath_Windows, UploadPath_Android, UploadPath_IOS, UploadPath_MacOs, LuaUploadPath_Windows,
        LuaUploadPath_Android, LuaUploadPath_IOS, LuaUploadPath_MacOs, AssetUploadPath_Windows,
        AssetUploadPath_Android, AssetUploadPath_IOS, AssetUploadPath_MacOs, LuaBytesDir, LuaVersionDir,
        LuaAssetProfix, BindingLuaDir;
  };
  // Returns the same object in every run, so a kept reference sees the refill made by a later
  // call. There is no locking.
  static Vars& vars();

  // Properties, computed on every read.
  static std::string DataPath();
  static std::string AppContentPath();
  // Reads the shared set, so a script's write to AndroidResoureceUrl shows up here.
  static std::string ResoureceUrl() { return vars().AndroidResoureceUrl; }
  static bool DebugMode() { return false; }
  static void SetDebugMode(bool) {}
  static bool OpenLuaProfiler() { return false; }
  static void SetOpenLuaProfiler(bool) {}
  static bool NoHotFix() { return false; }
  // Kept in the player's preferences rather than in Vars, so a refill does not reset it.
  static bool LuaByteMode();
  static void SetLuaByteMode(bool value);
};

class LuaConst {
 public:
  struct Vars {
    std::string luaDir;        // loose Lua sources (debug mode only)
    std::string bindingLuaDir;  // the binding layer's own Lua sources
  };
  static Vars& vars();
};
