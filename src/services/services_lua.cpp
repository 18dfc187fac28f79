/*
 * Publishes the service classes to Lua as static libraries, one private function for each group,
 * with RegisterServicesClasses running the groups in turn. Save-store calls that can fail pass
 * through Check or Value, which turn a failed result into an exception; the two cloud batch calls
 * are bound directly, since they return nothing and report through their callback.
 * GetEventParamMap alone works on the Lua stack by hand, because it must give back the same table
 * each time, and it keeps that table in the registry of the calling state.
 */
#include "services/services_lua.h"

#include <stdexcept>

#include "lua/class_builder.h"
#include "services/ad_helper.h"
#include "services/anti_addiction_helper.h"
#include "services/device_info.h"
#include "services/save_helper.h"
#include "services/talking_data_mgr.h"

namespace {

// A failed service call is raised to the calling script: the binding turns
// the exception into a Lua error naming the function, with this text.
void Check(const ServiceStatus& status) {
  // The exception copies the text, so the message outlives the status it came from.
  if (!status.ok()) throw std::runtime_error(status.error());
}
// The counterpart of Check for calls that give a value; T is deduced from the result.
template <class T>
T Value(const ServiceResult<T>& result) {
  // Tested before the value is read: a failed result still holds an empty T, so an unreadable file
  // would otherwise look to the script like "" or 0.
  if (!result.ok()) throw std::runtime_error(result.error());
  // Returned by copy, because the result is a temporary of the calling lambda and a reference into
  // it would dangle.
  return result.value();
}

void RegisterSaveHelper(lua::State& state) {
  // Scripts find a function by the string given here, so renaming a C++ method leaves them alone
  // while changing the string breaks them.
  lua::StaticLibraryBuilder(state, "SaveHelper")
      .StaticFunction("Init", [] { Check(SaveHelper::Init()); })
      .StaticFunction("RecoverFromFile", [](const std::string& file) { Check(SaveHelper::RecoverFromFile(file)); })
      .StaticFunction("SaveString",
                      [](const std::string& key, const std::string& value, const std::string& file) {
                        Check(SaveHelper::SaveString(key, value, file));
                      })
      .StaticFunction("GetString",
                      [](const std::string& key, const std::string& file, const std::string& def) {
                        // The file comes second and the default last, unlike SaveString, where the
                        // file is last. All three are strings, so a swapped pair would still
                        // compile.
                        return Value(SaveHelper::GetString(key, file, def));
                      })
      .StaticFunction("SaveNumber",
                      [](const std::string& key, double value, const std::string& file) {
                        Check(SaveHelper::SaveNumber(key, value, file));
                      })
      .StaticFunction("GetNumber",
                      [](const std::string& key, const std::string& file, double def) {
                        return Value(SaveHelper::GetNumber(key, file, def));
                      })
      .StaticFunction("HaveData",
                      [](const std::string& key, const std::string& file) {
                        return Value(SaveHelper::HaveData(key, file));
                      })
      .StaticFunction("DeleteData",
                      [](const std::string& key, const std::string& file) {
                        Check(SaveHelper::DeleteData(key, file));
                      })
      .StaticFunction("GetKeys", [](const std::string& file) { return Value(SaveHelper::GetKeys(file)); })
      .StaticFunction("FileExists", [](const std::string& file) { return Value(SaveHelper::FileExists(file)); })
      .StaticFunction("DeleteFile", [](const std::string& file) { Check(SaveHelper::DeleteFile(file)); })
      .StaticFunction("SaveAllData", [](const std::string& file) { Check(SaveHelper::SaveAllData(file)); })
      .StaticFunction("StartDownloadFile", &SaveHelper::StartDownloadFile)
      .StaticFunction("StartUploadFile", &SaveHelper::StartUploadFile);
}

void RegisterAdverts(lua::State& state) {
  lua::StaticLibraryBuilder(state, "AdHelper")
      .StaticFunction("InitSDK", &AdHelper::InitSDK)
      .StaticFunction("IsUseGroMore", &AdHelper::IsUseGroMore)
      .StaticFunction("LoadAndPlayRewardAd", &AdHelper::LoadAndPlayRewardAd);
}

// The parameter map crosses as a table, so the one shared map is one Lua
// table per state, emptied on each call, that scripts fill before OnEvent.
int GetEventParamMap(lua_State* L) {
  // Only the address is used, never the value: a static has one address for the whole run, and a
  // light userdata key cannot clash with string keys in the registry.
  static const char kKey = 0;  // the table's registry key
  if (int n = lua_gettop(L); n != 0) return luaL_error(L, "TalkingDataMgr.GetEventParamMap: expected 0 arguments, got %d", n);
  // Empties the C++ map as well; the reference is dropped, because what the script receives is the
  // table below.
  TalkingDataMgr::GetEventParamMap();
  lua_pushlightuserdata(L, const_cast<char*>(&kKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  // On the first call in a state the lookup gives nil, which is popped so that the new table takes
  // its slot. Either way the table is on top afterwards.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kKey));
    // rawset pops its key and value, so a second reference to the table is stored and the first
    // stays as the return value.
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  // Emptied key by key: setting fields to nil during next() is allowed.
  lua_pushnil(L);
  // Each round starts with table, key, value on the stack. When no entry is left lua_next pops the
  // key and pushes nothing, leaving just the table.
  while (lua_next(L, -2)) {
    lua_pop(L, 1);
    // The key is doubled because rawset consumes one copy and the next lua_next needs the other.
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    // The stack is now table, key, key, nil, which puts the table at -4.
    lua_rawset(L, -4);
  }
  return 1;
}

void RegisterPlayTimeAndAnalytics(lua::State& state) {
  lua::StaticLibraryBuilder(state, "SDK.AntiAddictionHelper")
      .StaticFunction("Init", &SDK::AntiAddictionHelper::Init)
      .StaticFunction("StartIDCheck", &SDK::AntiAddictionHelper::StartIDCheck)
      .StaticFunction("EnterGame", &SDK::AntiAddictionHelper::EnterGame)
      .StaticFunction("ExitGame", &SDK::AntiAddictionHelper::ExitGame);
  // The raw function has no C++ parameter types to read, so its signature is given as text.
  lua::StaticLibraryBuilder(state, "TalkingDataMgr")
      .RawFunction("GetEventParamMap", &GetEventParamMap, "() -> table of string to string")
      .StaticFunction("Init", &TalkingDataMgr::Init)
      .StaticFunction("OnEnterGame", &TalkingDataMgr::OnEnterGame)
      .StaticFunction("OnExitGame", &TalkingDataMgr::OnExitGame)
      .StaticFunction("OnLogin", &TalkingDataMgr::OnLogin)
      .StaticFunction("OnEvent", &TalkingDataMgr::OnEvent)
      .StaticFunction("OnStartMission", &TalkingDataMgr::OnStartMission)
      .StaticFunction("OnFailMission", &TalkingDataMgr::OnFailMission)
      .StaticFunction("OnFinishMission", &TalkingDataMgr::OnFinishMission);
}

void RegisterDeviceUtilities(lua::State& state) {
  lua::StaticLibraryBuilder(state, "DeviceIdUtils").StaticFunction("GetDeviceId", &DeviceIdUtils::GetDeviceId);
  lua::StaticLibraryBuilder(state, "DeviceVersionUtils")
      .StaticFunction("GetAndoridVersionString", &DeviceVersionUtils::GetAndoridVersionString);
  lua::StaticLibraryBuilder(state, "ClipBoardUtils")
      .StaticFunction("CopyTextToClipboard", &ClipBoardUtils::CopyTextToClipboard);
}

}  // namespace

void RegisterServicesClasses(lua::State& state) {
  RegisterSaveHelper(state);
  RegisterAdverts(state);
  RegisterPlayTimeAndAnalytics(state);
  RegisterDeviceUtilities(state);
}
