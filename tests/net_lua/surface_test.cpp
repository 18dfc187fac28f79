// Every registered network function checks its arguments; the names and kinds
// scripts rely on are there.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/node.h"
#include "lua/registry.h"
#include "lua/stack.h"
#include "net/login/param_set.h"
#include "net_lua_fixture.h"

namespace {

using netluatest::NetLuaTest;

// An object of each class whose instance functions are called.
const std::map<std::string, std::string> kInstances = {
    {"NetWriter", "NetWriter.New()"},
    {"NetReader", "NetReader.New()"},
    {"SocketPackage", "SocketPackage.New()"},
    {"NetPackage", "SocketPackage.New()"},
    {"KorvNetClient", "KorvNetClient.Create()"},
    {"SocketConnect", "SocketConnect.New('127.0.0.1', 1)"},
    {"ParamSet", "NewParamSet()"},
};

// Scripts meet ParamSet on nodes from the scene; the test makes one.
int NewParamSet(lua_State* L) {
  lua::Stack<ParamSet*>::Push(L, engine::Node::Create("params")->AddComponent<ParamSet>());
  return 1;
}

const std::set<std::string> kNetTables = {
    "KorvNetClient", "KorvNetClient.eNetError", "KorvNetClient.Status", "SocketConnect", "NetPackage",
    "SocketPackage", "NetReader", "NetWriter", "HttpHelper", "EncryptUtils", "GzipUtils", "NetUtils", "ParamSet"};

// A call with a table in every argument place, or one argument too many for
// functions without arguments: both must fail before the function runs.
std::string WrongCall(const lua::Entry& e) {
  int n = e.maxArgs > 0 ? e.maxArgs : 1;
  std::string args;
  for (int i = 0; i < n; ++i) args += ", {}";
  if (e.kind == lua::MemberKind::Function) {
    return "local o = " + kInstances.at(e.table) + "\nlocal ok, err = pcall(o." + e.member + ", o" + args +
           ")\nassert(not ok, 'no error')\nreturn err";
  }
  return "local ok, err = pcall(" + e.Path() + args + ")\nassert(not ok, 'no error')\nreturn err";
}

TEST_F(NetLuaTest, EveryFunctionRejectsWrongArgumentsNamingItself) {
  lua_register(state_.L(), "NewParamSet", &NewParamSet);
  int checked = 0;
  for (const lua::Entry* e : state_.registry().Functions()) {
    if (!kNetTables.count(e->table)) continue;
    SCOPED_TRACE(e->Path());
    lua_State* L = state_.L();
    ASSERT_EQ(luaL_loadbuffer(L, WrongCall(*e).c_str(), WrongCall(*e).size(), "=wrong"), 0);
    lua::Result r = state_.Call(0, 1);
    ASSERT_TRUE(r.ok) << r.error;
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    EXPECT_NE(message.find(e->Path()), std::string::npos) << message;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST_F(NetLuaTest, EnumsDelegateTypesAndConstants) {
  Run(R"(
    assert(KorvNetClient.eNetError.eConnectFailed == 0 and KorvNetClient.eNetError.eTimeOut == 1)
    assert(KorvNetClient.Status.eStartRequest == 0 and KorvNetClient.Status.eEndRequest == 1)
    assert(KorvNetClient.NetSuccess == 0)
    local f = function() end
    for _, name in ipairs({'SocketPackageDelegate', 'CommonDataCallback', 'NetError', 'RequestNotifyDelegate'}) do
      assert(KorvNetClient[name](f) == f, name)
    end
    assert(HttpHelper.HttpRequestCallback(f) == f)
  )");
  EXPECT_NE(Fail("KorvNetClient.NetSuccess = 1").find("read-only"), std::string::npos);
  EXPECT_NE(Fail("local w = NetWriter.New(); w.MsgId = 3").find("NetWriter.MsgId is read-only"), std::string::npos);
}

// Only the listed classes are visible.
TEST_F(NetLuaTest, OnlyTheListedNetClassesAreRegistered) {
  std::set<std::string> tables;
  for (const lua::Entry& e : state_.registry().entries())
    if (e.IsTable()) tables.insert(e.table);
  EXPECT_EQ(tables, kNetTables);
}

}  // namespace
