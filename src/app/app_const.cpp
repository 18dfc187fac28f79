/*
 * Works out where the shell keeps its files and which addresses it downloads from, based on the
 * current player's platform and folders. DataPath and AppContentPath are computed anew on each
 * call, while the two vars() functions keep a static set and refill it when the player's run
 * number changes. With no current player the helpers fall back to empty strings, false or run 0
 * instead of failing. The values are joined by plain concatenation, so whether a piece ends in a
 * slash matters to whatever is appended to it.
 */
#include "app/app_const.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/app_settings.h"
#include "engine/player.h"

namespace {

engine::Application* CurrentApp() {
  engine::Player* p = engine::Player::Current();
  return p ? &p->application() : nullptr;
}

// Identifies the run that the cached sets belong to; 0 stands for no player.
unsigned long long CurrentRun() {
  engine::Player* p = engine::Player::Current();
  return p ? p->serial() : 0;
}

std::string LowerAppName() {
  std::string s = AppConst::AppName;
  // The lambda takes unsigned char because std::tolower is undefined for negative values.
  // "Bramblecrest" becomes "bramblecrest".
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::string AppConst::ResOSS() { return AppSettings::Get("ResOSS", "http://127.0.0.1:8000/"); }
std::string AppConst::ResourceBucketName() { return AppSettings::Get("ResourceBucketName", "bramblecrest-res"); }

std::string AppConst::DataPath() {
  engine::Application* app = CurrentApp();
  if (!app) return "";
  // A persistent folder of "/data/p" gives "/data/p/bramblecrest/". Callers append file names
  // directly, so the closing slash is needed.
  if (app->isMobilePlatform()) return app->persistentDataPath() + "/" + LowerAppName() + "/";
  if (app->isEditor()) return app->dataPath() + "/StreamingAssets/";
  // A desktop has no fixed drive: the persistent folder stands in for it.
  return app->persistentDataPath() + "/" + LowerAppName() + "/";
}

std::string AppConst::AppContentPath() {
  engine::Application* app = CurrentApp();
  if (!app) return "";
  if (app->platform() == engine::RuntimePlatform::IOS) return app->dataPath() + "/Raw/";
  if (app->platform() == engine::RuntimePlatform::Android) return "jar:file://" + app->dataPath() + "!/assets/";
  return app->streamingAssetsPath() + "/";
}

AppConst::Vars& AppConst::vars() {
  // One set per run of the player, computed at the first use in that run.
  static Vars v;
  // Starts at the largest value, so the first call fills the set even without a player, when
  // CurrentRun() is 0.
  static unsigned long long run = ~0ull;
  if (run == CurrentRun()) return v;
  run = CurrentRun();
  engine::Application* app = CurrentApp();
  const std::string data = app ? app->dataPath() : "";
  const std::string dataPath = DataPath();
  // Puts the two flags back to their defaults and drops whatever scripts assigned during the
  // previous run.
  v = Vars{};
  std::string cwd = std::filesystem::current_path().string();
  // Windows separators become forward slashes, to match the other paths here.
  std::replace(cwd.begin(), cwd.end(), '\\', '/');
  v.CurProjectDir = cwd + "/";
  v.PrefabPath = data + "/Prefabs/";
  v.ScenePath = data + "/Scenes/";
  v.SoloAssetsPath = data + "/SoloAssets/";
  v.SeparateAssetsPath = data + "/SeparateAssets/";
  v.PackAssetsPath = data + "/PackAssets/";
  v.AltasPath = data + "/RefAssets/Atlas/";
  v.ModelFilePath = data + "/RefAssets/Models/";
  v.TiledSetPath = data + "/RefAssets/TiledAssets/";
  v.TMPFontPath = data + "/RefAssets/Fonts/";
  v.ShaderBundleName = "AllCustomShaders";
  // No closing slash, unlike most folders here: the manifest file below adds its own, giving
  // "/data/p/bramblecrest/asset/asset".
  v.AssetBundlePath = dataPath + "asset";
  v.LuaBundlePath = dataPath + "lua";
  v.AssetManifestFile = v.AssetBundlePath + "/asset";
  v.StreamingBundlePath = (app ? app->streamingAssetsPath() : "") + "/asset/";
  // Unlike AppContentPath on Android, this form has no scheme and no slash after the "!".
  v.AndroidStreamingBundlePath = data + "!assets/asset/";
  v.VersionFileName = "files.txt";
  v.VersionFilePath = dataPath + "files.txt";
  v.UpdateVersionFileName = "version.txt";
  v.UpdateVersionFilePath = dataPath + "version.txt";
  v.PlatformFileName = "platform.txt";
  v.PlatformFilePath = dataPath + "platform.txt";
  v.ManifestBundleName = "asset";
  v.EditorConfigPath = data + "/EditorConfigs/";
  v.AnimaInfoFile = v.EditorConfigPath + "AnimaInfo.Json";
  const std::string oss = ResOSS();
  // Nothing is inserted between the two parts, so a configured ResOSS value must end in a slash,
  // as the default does.
  v.WindowsResoureceUrl = oss + WindowsUrlProfix;
  v.IOSResoureceUrl = oss + IosUrlProfix;
  v.AndroidResoureceUrl = oss + AndroidUrlProfix;
  v.UploadPath_Windows = data + "/../UploadFiles/Windows/";
  v.UploadPath_Android = data + "/../UploadFiles/Andorid/";
  v.UploadPath_IOS = data + "/../UploadFiles/IOS/";
  v.UploadPath_MacOs = data + "/../UploadFiles/MacOs/";
  // Derived from the upload folders above, so those must be assigned first.
  v.LuaUploadPath_Windows = v.UploadPath_Windows + "lua";
  v.LuaUploadPath_Android = v.UploadPath_Android + "lua";
  v.LuaUploadPath_IOS = v.UploadPath_IOS + "lua";
  v.LuaUploadPath_MacOs = v.UploadPath_MacOs + "lua";
  v.AssetUploadPath_Windows = v.UploadPath_Windows + "asset";
  v.AssetUploadPath_Android = v.UploadPath_Android + "asset";
  v.AssetUploadPath_IOS = v.UploadPath_IOS + "asset";
  v.AssetUploadPath_MacOs = v.UploadPath_MacOs + "asset";
  v.LuaBytesDir = "LuaBytes/";
  v.LuaVersionDir = "LuaVersions/";
  v.LuaAssetProfix = "lua.bytes";
  v.BindingLuaDir = data + "/Codes/LuaBinding/Lua/";
  return v;
}

bool AppConst::LuaByteMode() {
  engine::Player* p = engine::Player::Current();
  // Only a stored 1 turns the mode on; an unset preference or no player reads as false.
  return p && p->prefs().GetInt("LuaByteMode", 0) == 1;
}

void AppConst::SetLuaByteMode(bool value) {
  if (engine::Player* p = engine::Player::Current()) p->prefs().SetInt("LuaByteMode", value ? 1 : 0);
}

LuaConst::Vars& LuaConst::vars() {
  static Vars v;
  static unsigned long long run = ~0ull;
  if (run == CurrentRun()) return v;
  run = CurrentRun();
  engine::Application* app = CurrentApp();
  // No reset is needed before this, as both fields are overwritten.
  v.luaDir = (app ? app->dataPath() : "") + "/Codes/LuaScripts/";
  v.bindingLuaDir = v.luaDir + "Binding/";
  return v;
}
