// The client and the socket driven from scripts: callbacks assigned in Lua
// receive what the runtime hands them, and a script-built request goes to the
// real bcserver and back.
#include <gtest/gtest.h>

#include <string>

#include "net/korv_net_client.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net_lua_fixture.h"
#include "net_test_support.h"
#include "rules_file.h"

namespace {

using netluatest::NetLuaTest;

// The script reads the values of 7200 in this order, the int and then the string. 7205 has a
// status and description but no body.
const char* kRules = R"({"actions": {
  "7200": {"status": 0, "body": [{"type": "int", "value": 9}, {"type": "string", "value": "nine"}]},
  "7205": {"status": 5, "description": "not allowed"}
}})";

class ClientTest : public NetLuaTest {
 protected:
  // The value is passed with its length, so embedded NULs survive. It becomes a Lua string even
  // when it holds a number, so scripts convert a port with tonumber.
  void SetGlobal(const char* name, const std::string& value) {
    lua_pushlstring(state_.L(), value.data(), value.size());
    lua_setglobal(state_.L(), name);
  }
  // Runs frames until the Lua global `name` is true.
  bool StepUntilGlobal(const char* name) {
    // Each poll runs one frame before it looks, so the client keeps working while the test waits.
    return nettest::WaitFor([&] {
      player_.Step(1);
      return Eval(name) == "true";
    });
  }
};

TEST_F(ClientTest, CallbacksAssignedInLuaReceiveWhatTheClientHandsThem) {
  Run(R"(
    client = KorvNetClient.Create()
    got = {}
    onMsg = KorvNetClient.SocketPackageDelegate(function(pkg)
      got[#got + 1] = pkg.MsgId .. ":" .. pkg.Reader:GetInt()
    end)
    client.OnGetMsg = onMsg
    assert(client.OnGetMsg == onMsg)
    assert(client.NetSuccess == 0)
    assert(type(client.NetErrorCallback) == "function")  -- the logging default
    client.NetErrorCallback = function(kind, actionId, message) errors = kind .. "/" .. actionId .. "/" .. message end
    client.CommonCallback = function(reader) return reader.StatusCode == 0 end
    client.RequestNotify = function(status) notified = status end
    client.OnDisconnected = function(why) lost = why end
  )");
  // Create in the script set up the instance returned here, so the calls below go through the
  // callbacks that Lua assigned.
  KorvNetClient* client = KorvNetClient::Instance();
  ASSERT_NE(client, nullptr);
  // The packages are built by hand, with a body of one little-endian int and no header. Id 5 gives
  // the bytes 50, 0, 0, 0, which the script reads as 50 and records as "5:50".
  for (int id : {5, 6}) {
    auto package = std::make_shared<SocketPackage>();
    package->MsgId = id;
    package->Reader = std::make_shared<NetReader>(client->HeadFormater);
    package->Reader->SetBuffer(Bytes{uint8_t(id * 10), 0, 0, 0});
    client->OnGetMsg(package);
  }
  EXPECT_EQ(Eval("table.concat(got, ',')"), "5:50,6:60");

  // Enum values reach the script as plain numbers, so eTimeOut shows up as 1.
  client->NetErrorCallback(KorvNetClient::eNetError::eTimeOut, 1001, "slow");
  EXPECT_EQ(Eval("errors"), "1/1001/slow");
  auto reader = std::make_shared<NetReader>(client->HeadFormater);
  EXPECT_FALSE(client->CommonCallback(reader));  // no header: status 10000
  client->RequestNotify(KorvNetClient::Status::eEndRequest);
  EXPECT_EQ(Eval("notified"), "1");
  client->OnDisconnected("Error");
  EXPECT_EQ(Eval("lost"), "Error");

  // A failing callback is logged and gives the default result to the client.
  Run("client.CommonCallback = function(reader) error('filter broke') end");
  EXPECT_FALSE(client->CommonCallback(reader));
  // The working filter above also returned false, so only the log line tells a broken callback
  // from a refusal.
  EXPECT_NE(log_.joined().find("filter broke"), std::string::npos);
}

TEST_F(ClientTest, ScriptBuiltRequestOverTheSocket) {
  nettest::RulesFile rules(kRules);
  nettest::BcServer server({"--rules", rules.path()});
  // A bare host and port, without a scheme, makes SetUrl choose the socket transport, which the
  // script then asserts.
  SetGlobal("address", server.address());
  Run(R"(
    client = KorvNetClient.Create()
    client:SetUrl(address)
    assert(client:GetUrl() == address and client.IsSocket == true)
    assert(client.Writer.IsSocket == true and client.HeadFormater == nil)
    client.IsSocket = false  -- scripts may pick the transport; the writer follows
    assert(client.IsSocket == false and client.Writer.IsSocket == false)
    client.IsSocket = true
    client.OnGetMsg = function(pkg)
      if pkg.ActionId ~= 7200 then return end  -- heartbeats
      local r = pkg.Reader
      answer = { msgId = pkg.MsgId, ok = r.Success, n = r:GetInt(), s = r:ReadString() }
      done = true
    end
    local w = client.Writer
    sentId = w.MsgId - 1
    w:WriteActionId(7200)
    w:WriteString("word", "hello")
    client:SendCurAction(7200)
  )");
  // The callback skips heartbeat replies and sets `done` last, so once it is true the whole
  // `answer` table is filled in.
  ASSERT_TRUE(StepUntilGlobal("done"));
  EXPECT_EQ(Eval("answer.ok"), "true");
  EXPECT_EQ(Eval("answer.n .. answer.s"), "9nine");
  // The writer's MsgId is the next id, so the script took one less before sending. The reply has
  // to bring back that same id.
  EXPECT_EQ(Eval("answer.msgId == sentId"), "true");
  // The client lives in the Lua state, which outlasts the local `server`, so it is closed while
  // the server still runs.
  Run("client:Close()");
}

TEST_F(ClientTest, SocketConnectFromLua) {
  nettest::RulesFile rules(kRules);
  nettest::BcServer server({"--rules", rules.path()});
  SetGlobal("host", "127.0.0.1");
  SetGlobal("port", std::to_string(server.port()));
  Run(R"(
    s = SocketConnect.New(host, tonumber(port))
    assert(s.IsConnected == false)
    s:Connect()
    assert(s.IsConnected and s.NewConnection)
    s.NewConnection = false
    assert(s.NewConnection == false)
    local w = NetWriter.New()
    w.IsSocket = true  -- framed for the socket
    w:WriteActionId(7205)
    s:Send(w:PostData(), 7205)
    s:Send(nil, 7205)  -- ignored
  )");
  // Eval takes an expression, so the assignment is wrapped in a function. A package once taken is
  // kept, so a further poll cannot replace it with nil or a later one.
  Run("function poll() pkg = pkg or s:DequeuePush(); return pkg ~= nil end");
  // No frames are stepped here, as the script takes packages from the socket itself.
  ASSERT_TRUE(nettest::WaitFor([&] { return Eval("poll()") == "true"; }));
  EXPECT_EQ(Eval("pkg.Reader.StatusCode .. ' ' .. pkg.Reader.Description"), "5 not allowed");
  // Disconnect alone would leave the heartbeat timer free to reconnect, so Close follows to end
  // it.
  Run(R"(
    s:Disconnect("bye")
    assert(s.IsConnected == false and s.NewDisconnection and s.DiconnectMsg == "bye")
    s:Close()
    s:Dispose()
  )");
}

TEST_F(ClientTest, FailuresRaisedToTheScript) {
  Run("client = KorvNetClient.Create()");
  // No action is registered under 999. The client logs that, and the binding also raises an error
  // that names the method and the action.
  std::string error = Fail("client:Send(999, nil, nil, false)");
  EXPECT_NE(error.find("KorvNetClient.Send"), std::string::npos) << error;
  EXPECT_NE(error.find("action 999 was not sent"), std::string::npos) << error;
  EXPECT_NE(log_.joined().find("Not found 999 of GameAction object."), std::string::npos);

  Run("client:SetUrl('no-port') client:Open()");  // a wrong address is only logged
  EXPECT_NE(log_.joined().find("Url is error:no-port"), std::string::npos);

  // This address is well formed, but normally nothing listens on port 1. Such a failed connect is
  // raised to the script, unlike the malformed address above.
  Run("refused = KorvNetClient.Create() refused:SetUrl('127.0.0.1:1')");
  error = Fail("refused:Open()");
  EXPECT_NE(error.find("KorvNetClient.Open"), std::string::npos) << error;
  error = Fail("SocketConnect.New('127.0.0.1', 1):Connect()");
  EXPECT_NE(error.find("SocketConnect.Connect"), std::string::npos) << error;
}

}  // namespace
