/*
 * Exposes the application core to Lua: the host, the boot manager, the constants and the script
 * manager. Each helper registers one group of names on the given state, mostly through small
 * lambdas that forward to static C++ functions, so scripts need no host object in hand. Functions
 * with a variable argument list are registered raw and work on the Lua stack themselves. The most
 * involved of these is CallFunction, which can carry a call from one Lua state into another.
 */
#include "app/app_lua.h"

#include "app/app_behaviour.h"
#include "app/app_const.h"
#include "app/app_mgr.h"
#include "app/event_lua.h"
#include "app/game_obj_creater.h"
#include "app/lua_mgr.h"
#include "lua/class_builder.h"
#include "lua/routines.h"
#include "lua/state_data.h"

namespace {

void RegisterAppBehaviour(lua::State& s) {
  // Quit and QuitApp both go to the static QuitApp, so neither needs an instance. Except for
  // QueueAction and StartCorotuneGlobal, which test for the host here, the functions leave the
  // null check to AppBehaviour.
  lua::ClassBuilder<AppBehaviour>(s, "AppBehaviour")
      .StaticProperty("Instance", [] { return AppBehaviour::Instance(); })
      .StaticFunction("QueueAction",
                      [](Action a) {
                        // QueueAction is a member function, so the host is looked up at call time;
                        // without one the action is dropped.
                        if (AppBehaviour* host = AppBehaviour::Instance()) host->QueueAction(std::move(a));
                      })
      .StaticFunction("Quit", [] { AppBehaviour::QuitApp(); })
      .StaticFunction("QuitApp", [] { AppBehaviour::QuitApp(); })
      .StaticFunction("AddEscapeKeyDownListener", [](Action a) { AppBehaviour::AddEscapeKeyDownListener(a); })
      .StaticFunction("RemoveEscapeKeyDownListener", [](Action a) { AppBehaviour::RemoveEscapeKeyDownListener(a); })
      .StaticFunction("AddQuitAppListener", [](Action a) { AppBehaviour::AddQuitAppListener(a); })
      .StaticFunction("RemoveQuitAppListener", [](Action a) { AppBehaviour::RemoveQuitAppListener(a); })
      .StaticFunction("AddAppFocusListener", [](BoolAction a) { AppBehaviour::AddAppFocusListener(a); })
      .StaticFunction("RemoveAppFocusListener", [](BoolAction a) { AppBehaviour::RemoveAppFocusListener(a); })
      .StaticFunction("AddAppPauseListener", [](BoolAction a) { AppBehaviour::AddAppPauseListener(a); })
      .StaticFunction("RemoveAppPauseListenerr", [](BoolAction a) { AppBehaviour::RemoveAppPauseListenerr(a); })
      .StaticFunction("BindUpdateAction", [](Action a) { AppBehaviour::BindUpdateAction(a); })
      .StaticFunction("UnbindUpdateAction", [](Action a) { AppBehaviour::UnbindUpdateAction(a); })
      .RawFunction(
          "StartCorotuneGlobal",
          [](lua_State* L) -> int {
            // Checked before the host is looked up, so a wrong argument is reported even when no
            // host exists. lua_type is strict: a callable table is refused too.
            if (lua_type(L, 1) != LUA_TFUNCTION)
              return luaL_error(L, "AppBehaviour.StartCorotuneGlobal: argument 1 expected function, got %s",
                                luaL_typename(L, 1));
            AppBehaviour* host = AppBehaviour::Instance();
            if (!host) return 0;  // no host: shared operations do nothing
            // The stack is passed on untouched, with the function at 1 and its arguments after it;
            // the host becomes the routine's owner.
            return lua::StartRoutineFromLua(L, host);
          },
          "(function, ...) -> routine");
}

void RegisterAppMgr(lua::State& s) {
  RegisterEventClasses(s);
  // Reading EventManager creates the manager if there is none yet. ScriptManager is null both
  // before a script manager exists and when the current one is not a LuaMgr, because the dynamic
  // cast then fails.
  lua::StaticLibraryBuilder(s, "AppMgr")
      .StaticFunction("Start", [] { AppMgr::Start(); })
      .StaticFunction("Dispose", [] { AppMgr::Dispose(); })
      .StaticFunction("OnGameInited", [] { AppMgr::OnGameInited(); })
      .StaticProperty("EventManager", [] { return AppMgr::EventManagerShared(); })
      .StaticProperty("ScriptManager", [] { return std::dynamic_pointer_cast<LuaMgr>(AppMgr::ScriptManagerShared()); })
      .Constant("IsInDebug", AppMgr::IsInDebug);
}

void RegisterAppConst(lua::State& s) {
  // The builder is named because the var lambda further down keeps adding properties to it after
  // this chain ends.
  lua::StaticLibraryBuilder b(s, "AppConst");
  // Constants are copied into the state at registration, while the properties below call back into
  // C++ on each access. The character pointers are wrapped in std::string to be passed as text
  // values.
  b.Constant("AppName", std::string(AppConst::AppName))
      .Constant("AssetBundleFolderName", std::string(AppConst::AssetBundleFolderName))
      .Constant("LuaBundleFolderName", std::string(AppConst::LuaBundleFolderName))
      .Constant("ManifestAssetName", std::string(AppConst::ManifestAssetName))
      .Constant("EventMaxTime", AppConst::EventMaxTime)
      .Constant("AppPrefix", std::string(AppConst::AppPrefix))
      .Constant("ShareBundlePrefix", std::string(AppConst::ShareBundlePrefix))
      .Constant("AssetBundle_ExtName", std::string(AppConst::AssetBundle_ExtName))
      .Constant("StreamDir", std::string(AppConst::StreamDir))
      .Constant("WindowsUrlProfix", std::string(AppConst::WindowsUrlProfix))
      .Constant("IosUrlProfix", std::string(AppConst::IosUrlProfix))
      .Constant("AndroidUrlProfix", std::string(AppConst::AndroidUrlProfix))
      .Constant("IsSdkPackage", AppConst::IsSdkPackage)
      .Constant("EditorMenuPathName", std::string(AppConst::EditorMenuPathName))
      .StaticProperty("ResOSS", [] { return AppConst::ResOSS(); })
      .StaticProperty("ResourceBucketName", [] { return AppConst::ResourceBucketName(); })
      .StaticProperty("DataPath", [] { return AppConst::DataPath(); })
      .StaticProperty("AppContentPath", [] { return AppConst::AppContentPath(); })
      .StaticProperty("ResoureceUrl", [] { return AppConst::ResoureceUrl(); })
      .StaticProperty("DebugMode", [] { return AppConst::DebugMode(); }, [](bool v) { AppConst::SetDebugMode(v); })
      .StaticProperty("OpenLuaProfiler", [] { return AppConst::OpenLuaProfiler(); },
                      [](bool v) { AppConst::SetOpenLuaProfiler(v); })
      .StaticProperty("NoHotFix", [] { return AppConst::NoHotFix(); })
      .StaticProperty("LuaByteMode", [] { return AppConst::LuaByteMode(); },
                      [](bool v) { AppConst::SetLuaByteMode(v); });
  // The shared variables, readable and writable by scripts.
  using V = AppConst::Vars;
  // Takes a pointer to a member, so one lambda serves the bool flags and the string fields alike.
  // It captures b by reference and must not outlive this function; the accessors it creates
  // capture only the field pointer.
  auto var = [&b](const char* name, auto V::*field) {
    // vars() is called on each access rather than once here, so scripts see the refilled values
    // when a new player run begins.
    b.StaticProperty(name, [field] { return AppConst::vars().*field; },
                     [field](std::remove_reference_t<decltype(std::declval<V&>().*field)> v) {
                       // The parameter has the field's own type, so a string can be moved in. The
                       // write lasts until the next run refills the set.
                       AppConst::vars().*field = std::move(v);
                     });
  };
  var("UpdateMode", &V::UpdateMode);
  var("LuaBundleMode", &V::LuaBundleMode);
// Makes the script name from the field name, so the two cannot drift apart: CurProjectDir becomes
// var("CurProjectDir", &V::CurProjectDir).
#define BC_APPCONST_TEXT(name) var(#name, &V::name)
  BC_APPCONST_TEXT(CurProjectDir);
  BC_APPCONST_TEXT(PrefabPath);
  BC_APPCONST_TEXT(ScenePath);
  BC_APPCONST_TEXT(SoloAssetsPath);
  BC_APPCONST_TEXT(SeparateAssetsPath);
  BC_APPCONST_TEXT(PackAssetsPath);
  BC_APPCONST_TEXT(AltasPath);
  BC_APPCONST_TEXT(ModelFilePath);
  BC_APPCONST_TEXT(TiledSetPath);
  BC_APPCONST_TEXT(TMPFontPath);
  BC_APPCONST_TEXT(ShaderBundleName);
  BC_APPCONST_TEXT(AssetBundlePath);
  BC_APPCONST_TEXT(LuaBundlePath);
  BC_APPCONST_TEXT(AssetManifestFile);
  BC_APPCONST_TEXT(StreamingBundlePath);
  BC_APPCONST_TEXT(AndroidStreamingBundlePath);
  BC_APPCONST_TEXT(VersionFileName);
  BC_APPCONST_TEXT(VersionFilePath);
  BC_APPCONST_TEXT(UpdateVersionFileName);
  BC_APPCONST_TEXT(UpdateVersionFilePath);
  BC_APPCONST_TEXT(PlatformFileName);
  BC_APPCONST_TEXT(PlatformFilePath);
  BC_APPCONST_TEXT(ManifestBundleName);
  BC_APPCONST_TEXT(EditorConfigPath);
  BC_APPCONST_TEXT(AnimaInfoFile);
  BC_APPCONST_TEXT(WindowsResoureceUrl);
  BC_APPCONST_TEXT(IOSResoureceUrl);
  BC_APPCONST_TEXT(AndroidResoureceUrl);
  BC_APPCONST_TEXT(UploadPath_Windows);
  BC_APPCONST_TEXT(UploadPath_Android);
  BC_APPCONST_TEXT(UploadPath_IOS);
  BC_APPCONST_TEXT(UploadPath_MacOs);
  BC_APPCONST_TEXT(LuaUploadPath_Windows);
  BC_APPCONST_TEXT(LuaUploadPath_Android);
  BC_APPCONST_TEXT(LuaUploadPath_IOS);
  BC_APPCONST_TEXT(LuaUploadPath_MacOs);
  BC_APPCONST_TEXT(AssetUploadPath_Windows);
  BC_APPCONST_TEXT(AssetUploadPath_Android);
  BC_APPCONST_TEXT(AssetUploadPath_IOS);
  BC_APPCONST_TEXT(AssetUploadPath_MacOs);
  BC_APPCONST_TEXT(LuaBytesDir);
  BC_APPCONST_TEXT(LuaVersionDir);
  BC_APPCONST_TEXT(LuaAssetProfix);
  BC_APPCONST_TEXT(BindingLuaDir);
#undef BC_APPCONST_TEXT
}

// mgr:CallFunction(name, ...): the global `name` of the manager's state, called
// with the arguments after the name. Within one state they pass as they are;
// into another state only nil, booleans, numbers and strings can go.
int CallFunctionWithArguments(lua_State* L) {
  constexpr const char* kName = "LuaMgr.CallFunction";
  bool destroyed = false;
  LuaMgr* mgr = lua::ToObject<LuaMgr>(L, 1, &destroyed);
  if (!mgr) return luaL_error(L, "%s: argument 1 expected LuaMgr, got %s", kName, luaL_typename(L, 1));
  // Tests the real type, so a number is refused although Lua would convert it to a string.
  if (lua_type(L, 2) != LUA_TSTRING) return luaL_error(L, "%s: argument 2 expected string, got %s", kName, luaL_typename(L, 2));
  lua::State* state = mgr->state();
  // A manager without a state makes the call a quiet no-op with no results.
  if (!state) return 0;
  // Within one state the call runs on the calling thread (a coroutine, maybe).
  const bool sameState = lua::Data(state->L()) == lua::Data(L);
  // From here on L is where arguments are read and to is where the call is built; in the
  // same-state case they are one stack.
  lua_State* to = sameState ? L : state->L();
  // Index 1 is the manager and 2 the name. For mgr:CallFunction("f", 10, 20) last is 4 and nargs
  // is 2; with only the name, last is 2 and nargs is 0.
  const int first = 3, last = lua_gettop(L), nargs = last - first + 1;
  // All arguments are checked before anything is pushed, so a refused one leaves the other state's
  // stack as it was. Within one state the loop does not run, and tables and functions are allowed.
  for (int i = first; i <= last && !sameState; ++i) {
    int t = lua_type(L, i);
    if (t != LUA_TNIL && t != LUA_TBOOLEAN && t != LUA_TNUMBER && t != LUA_TSTRING)
      return luaL_error(L, "%s: argument %d (%s) cannot pass into another Lua state", kName, i - 1, luaL_typename(L, i));
  }
  // Remembered so that each exit below can restore the target stack to this height.
  const int base = lua_gettop(to);
  // Two extra slots: one for the traceback handler and one for the function.
  luaL_checkstack(to, nargs + 2, kName);
  // The handler must go in before the function, at base + 1, because lua_pcall below is told to
  // find it there. With base 4 and two arguments, the handler is at 5, the function at 6 and the
  // arguments at 7 and 8.
  lua::PushTraceback(to);
  lua_getglobal(to, lua_tostring(L, 2));
  // A missing global, or one that is not a function, is ignored without a message. The settop
  // removes the handler and the value just fetched.
  if (lua_type(to, -1) != LUA_TFUNCTION) {
    lua_settop(to, base);
    return 0;
  }
  for (int i = first; i <= last; ++i) {
    if (sameState) {
      // L and to are the same here, so this copies the reference and tables keep their identity. i
      // counts from the bottom, so earlier pushes do not shift it.
      lua_pushvalue(L, i);
    } else if (lua_type(L, i) == LUA_TSTRING) {
      // The length travels with the text, so strings with embedded zeros arrive whole.
      size_t n = 0;
      const char* text = lua_tolstring(L, i, &n);
      // Lua makes its own copy, so the target state does not depend on the source string staying
      // alive.
      lua_pushlstring(to, text, n);
    } else if (lua_type(L, i) == LUA_TNUMBER) {
      lua_pushnumber(to, lua_tonumber(L, i));
    } else if (lua_type(L, i) == LUA_TBOOLEAN) {
      lua_pushboolean(to, lua_toboolean(L, i));
    } else {
      // Only nil can reach this branch, since the loop above refused every other type.
      lua_pushnil(to);
    }
  }
  // Results are dropped; a failure is logged with its traceback, like every script call.
  if (lua_pcall(to, nargs, 0, base + 1) != 0)
    LogUtils::LogError("Lua error: {0}", lua_tostring(to, -1) ? lua_tostring(to, -1) : "(error object is not a string)");
  // lua_pcall removes the function and arguments but leaves the handler, plus the error value
  // after a failure; both go here.
  lua_settop(to, base);
  return 0;
}

void RegisterScriptHost(lua::State& s) {
  // CallFunction is raw because its arguments vary in number and type; the other methods are bound
  // by their C++ signatures.
  lua::ClassBuilder<LuaMgr>(s, "LuaMgr")
      .Constructor<>()
      .Function("StartScriptEngine", &LuaMgr::StartScriptEngine)
      .Function("StopScriptEngine", &LuaMgr::StopScriptEngine)
      .Function("DoFile", &LuaMgr::DoFile)
      .RawFunction("CallFunction", &CallFunctionWithArguments, "(self, string, ...)")
      .Function("Reload", &LuaMgr::Reload)
      .Function("Destroy", &LuaMgr::Destroy)
      .Function("AttachProfiler", &LuaMgr::AttachProfiler)
      .Function("DetachProfiler", &LuaMgr::DetachProfiler);
  lua::ClassBuilder<LuaValueInfo>(s, "LuaValueInfo")
      .Constructor<>()
      .Variable("name", &LuaValueInfo::name)
      .Variable("valueType", &LuaValueInfo::valueType)
      .Variable("valueStr", &LuaValueInfo::valueStr)
      .Variable("isValue", &LuaValueInfo::isValue);
  lua::StaticLibraryBuilder(s, "GameObjCreater")
      .StaticFunction("SetLayerRecursive", [](engine::Node* node, const std::string& layer) {
        GameObjCreater::SetLayerRecursive(node, layer);
      });
}

}  // namespace

// The helpers above have internal linkage, so a new group of bindings in this file takes effect
// only when it is called from here.
void RegisterAppClasses(lua::State& state) {
  RegisterAppBehaviour(state);
  RegisterAppMgr(state);
  RegisterAppConst(state);
  RegisterScriptHost(state);
}
