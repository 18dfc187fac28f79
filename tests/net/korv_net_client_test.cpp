/*
 * Drives the client through whole requests, against a real bcserver process whose answers come
 * from a rules file. The URL picks the transport: a socket, whose packages wait in a queue until a
 * frame hands them to OnGetMsg, or HTTP, whose answers go to a result callback, OnGetMsg or an
 * error callback. The client's callbacks are delivered by player frames, so the tests have to step
 * the player while they wait. The fixture registers the test actions before each test and removes
 * them afterwards, and the HTTP fixture adds its own server and a list of reported errors.
 */
#include "net/korv_net_client.h"

#include <gtest/gtest.h>

#include "bcserver/response_writer.h"
#include "engine/player.h"
#include "engine/world.h"
#include "net/action_factory.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net/zlib_gzip.h"
#include "net_test_support.h"
#include "rules_file.h"

namespace {

using nettest::BcServer;
using nettest::LogCapture;
using nettest::RulesFile;
using nettest::WaitFor;

// A built-in action for the tests: sends "Word", decodes an int and a text.
class Action7101 : public BaseAction {
 public:
  // The id is a parameter so that the same class can also be registered as action 7105.
  explicit Action7101(int32_t id = 7101) : BaseAction(id) {}
  void SendParameter(NetWriter& w, const std::shared_ptr<ActionParam>& p) override {
    // Without a parameter object the word is written as nullopt, so Send may be given a null
    // param.
    w.WriteString("Word", p ? p->Get<std::string>("word") : std::nullopt);
  }
  void DecodePackage(NetReader& r) override {
    // Each decode makes a new result, so one handed out earlier is not changed. The reads below
    // must keep the order of the body in kRules: the int, then the string.
    result_ = std::make_shared<ActionResult>();
    result_->Set("n", r.GetInt());
    result_->Set("s", r.ReadString().value_or(""));
    ++decodes;
  }
  std::shared_ptr<ActionResult> GetResponseData() override { return result_; }
  // Static because the factory makes the instances and the tests never hold one. It outlives a
  // test, so SetUp sets it back to 0.
  static inline int decodes = 0;

 private:
  std::shared_ptr<ActionResult> result_;
};

// What the server answers for each action id. 7101 matches what DecodePackage reads, 7105 is
// refused with a status and a text, 7200 has no registered action and is read by hand, and 7300 is
// answered and then disconnected.
const char* kRules = R"({"actions": {
  "7101": {"status": 0, "body": [{"type": "int", "value": 41}, {"type": "string", "value": "forty-one"}]},
  "7105": {"status": 5, "description": "not allowed"},
  "7200": {"status": 0, "body": [{"type": "int", "value": 9}]},
  "7300": {"status": 0, "close": true}
}})";

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This form files the class under the name "Action7101", the name TearDown removes. The
    // factory's registrations are shared by the tests, so each one must be undone.
    ActionFactory::Register<Action7101>(7101);
    ActionFactory::Register("Action7105", [] { return std::make_shared<Action7101>(7105); });
    Action7101::decodes = 0;
    client = KorvNetClient::Create();
    // Short, so that a test that needs the heartbeat to reconnect does not wait long.
    client->socketSettings.heartbeatIntervalMs = 100;
  }
  void TearDown() override {
    ActionFactory::Unregister("Action7101");
    ActionFactory::Unregister("Action7105");
  }
  // Runs frames until `pred` holds (bounded, so a fault fails instead of hanging).
  bool StepUntil(const std::function<bool()>& pred) {
    // Each poll runs one frame, since answers reach the callbacks only when the player steps.
    return WaitFor([&] {
      player.Step(1);
      return pred();
    });
  }

  engine::Player player{engine::PlayerOptions{}};
  KorvNetClient* client = nullptr;
};

TEST_F(ClientTest, CreateMakesASurvivingCurrentClient) {
  EXPECT_EQ(KorvNetClient::Instance(), client);
  ASSERT_TRUE(client->node());
  EXPECT_EQ(client->node()->name(), "KorvNetClient");
  EXPECT_TRUE(client->node()->survivesSceneLoad());
  // Loading a scene and running a frame would drop a node not marked to survive.
  player.world().LoadScene();
  player.Step(1);
  EXPECT_EQ(KorvNetClient::Instance(), client);
  // A second Create replaces the current instance, but the first client stays usable with its own
  // writer.
  KorvNetClient* second = KorvNetClient::Create();
  EXPECT_EQ(KorvNetClient::Instance(), second);
  EXPECT_NE(second->Writer(), client->Writer());
}

TEST_F(ClientTest, UrlSelectsTheTransport) {
  struct Case {
    std::optional<std::string> url;
    bool socket;
  } cases[] = {{"127.0.0.1:9001", true}, {"http://127.0.0.1:9001/", false}, {"https://x/", false}, {std::nullopt, false}};
  // One client goes through all the URLs, so each SetUrl must choose the transport afresh and pass
  // the choice on to the writer. Having no URL counts as not being a socket.
  for (const Case& c : cases) {
    client->SetUrl(c.url);
    EXPECT_EQ(client->IsSocket(), c.socket) << c.url.value_or("none");
    EXPECT_EQ(client->Writer()->IsSocket, c.socket);
    EXPECT_EQ(client->GetUrl(), c.url);
  }
}

// Two messages are told apart. A port that is not purely digits, as in "host:port" or with a
// trailing space, is not a decimal number. A missing host, a wrong number of colons or a port
// outside 1 to 65535, such as 0, -1 or 65536, is a wrong URL.
TEST_F(ClientTest, MalformedSocketUrlsOpenNothing) {
  struct Case {
    const char* url;
    const char* message;
  } cases[] = {{"localhost", "Url is error:"},      {"a:1:2", "Url is error:"},
               {"host:port", "Url port is not a decimal number:"}, {":9001", "Url is error:"},
               {"host:0", "Url is error:"},         {"host:-1", "Url is error:"},
               {"host:65536", "Url is error:"},     {"host:9001 ", "Url port is not a decimal number:"}};
  for (const Case& c : cases) {
    const char* url = c.url;
    LogCapture log;
    client->SetUrl(std::string(url));
    EXPECT_FALSE(client->Open());
    EXPECT_TRUE(log.Contains(std::string(c.message) + url)) << url;
    EXPECT_EQ(client->socket(), nullptr);
  }
}

TEST_F(ClientTest, PackagesQueuedBetweenFramesArriveInTheNextFrameInOrder) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path()});
  // At the fixture's 100 ms a heartbeat answer could join the queue and break the count of 3.
  client->socketSettings.heartbeatIntervalMs = 10000;  // only the answers below
  client->SetUrl(server.address());
  std::vector<int32_t> got;
  client->OnGetMsg = [&](std::shared_ptr<SocketPackage> p) { got.push_back(p->MsgId); };
  std::vector<int32_t> sent;
  for (int i = 0; i < 3; ++i) {
    // The writer's MsgId is one ahead of the id the request being built carries, and the answer
    // brings that id back.
    sent.push_back(client->Writer()->MsgId() - 1);
    client->Writer()->WriteInt32("actionId", 7200);
    client->SendCurAction(7200);  // opens the socket on demand
  }
  ASSERT_TRUE(client->socket());
  // No frame runs here: the answers are received and queued without one.
  ASSERT_TRUE(WaitFor([&] { return client->socket()->PendingCount() == 3; }));
  EXPECT_TRUE(got.empty());  // nothing reaches scripts outside a frame
  player.Step(1);
  EXPECT_EQ(got, sent);
}

TEST_F(ClientTest, ConnectionFlagsWaitForTheirCallbacks) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path()});
  client->SetUrl(server.address());
  ASSERT_TRUE(client->Open());
  // Two frames pass without a handler. A frame must not clear the flag unless it can report it, or
  // a handler set late would miss the connection.
  player.Step(2);
  EXPECT_TRUE(client->socket()->NewConnection());  // no OnConnected yet: still raised
  int connects = 0;
  std::vector<std::string> reasons;
  client->OnConnected = [&] { ++connects; };
  client->OnDisconnected = [&](std::string why) { reasons.push_back(why); };
  player.Step(1);
  EXPECT_EQ(connects, 1);
  EXPECT_FALSE(client->socket()->NewConnection());

  client->Writer()->WriteInt32("actionId", 7300);  // the server answers, then drops us
  client->SendCurAction(7300);
  // The first connect was counted above. The second comes from the fixture's 100 ms heartbeat,
  // which opens the socket again after the drop.
  ASSERT_TRUE(StepUntil([&] { return !reasons.empty() && connects == 2; }));  // and the heartbeat reconnects
  EXPECT_EQ(reasons, std::vector<std::string>{"Error"});
}

TEST_F(ClientTest, BuiltInActionOverTheSocketIsDecodedOnPush) {
  RulesFile rules(kRules);
  BcServer server({"--rules", rules.path()});
  client->SetUrl(server.address());
  std::vector<std::shared_ptr<SocketPackage>> got;
  client->OnGetMsg = [&](std::shared_ptr<SocketPackage> p) {
    // The client does not decode a pushed package by itself here: the handler passes it to
    // OnPushCallback, which finds the action by ActionId and decodes it.
    got.push_back(p);
    client->OnPushCallback(p);
  };
  int callbacks = 0;
  auto param = std::make_shared<ActionParam>();
  param->Set("Word", std::string("hi"));
  ASSERT_TRUE(client->Send(7101, [&](std::shared_ptr<ActionResult>) { ++callbacks; }, param, false));
  ASSERT_TRUE(StepUntil([&] {
    // Searches instead of checking the size, because heartbeat answers may arrive in between.
    return std::any_of(got.begin(), got.end(), [](auto& p) { return p->ActionId == 7101; });
  }));
  EXPECT_EQ(Action7101::decodes, 1);
  EXPECT_EQ(callbacks, 0);  // socket answers come through OnGetMsg, not the result callback

  LogCapture log;
  // An id without a registered action makes Send return false at once, and a pushed package with
  // such an id is only logged.
  EXPECT_FALSE(client->Send(9999, nullptr, nullptr, false));
  EXPECT_TRUE(log.Contains("Not found 9999 of GameAction object."));
  auto unknown = std::make_shared<SocketPackage>();
  unknown->ActionId = 9998;
  client->OnPushCallback(unknown);
  EXPECT_TRUE(log.Contains("Not found 9998 of GameAction object."));
  // Neither a package with ActionId 1 nor a null one may reach an action, so the decode count
  // stays at the 1 from the real answer.
  auto heartbeat = std::make_shared<SocketPackage>();
  heartbeat->ActionId = 1;
  client->OnPushCallback(heartbeat);
  client->OnPushCallback(nullptr);
  EXPECT_EQ(Action7101::decodes, 1);
}

class HttpClientTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    client->SetUrl(server.httpUrl());
    client->NetErrorCallback = [this](KorvNetClient::eNetError e, int32_t id, std::string text) {
      errors.push_back({e, id, text});
    };
  }
  struct Error {
    KorvNetClient::eNetError kind;
    int32_t id;
    std::string text;
  };
  // Must stay above server: members are initialized in the order of declaration, and the server
  // needs the path of this file when it starts.
  RulesFile rules{kRules};
  BcServer server{{"--rules", rules.path(), "--gzip"}};
  std::vector<Error> errors;
};

TEST_F(HttpClientTest, BuiltInActionStatusZeroCallsTheResultCallbackOnce) {
  std::vector<std::shared_ptr<ActionResult>> results;
  std::vector<KorvNetClient::Status> notices;
  client->RequestNotify = [&](KorvNetClient::Status s) { notices.push_back(s); };
  ASSERT_TRUE(client->Send(7101, [&](std::shared_ptr<ActionResult> r) { results.push_back(r); }, nullptr, true));
  // Send has already taken the text, so the writer is free for the next request before this answer
  // is in.
  EXPECT_EQ(client->Writer()->ParamText().find("actionId"), std::string::npos);  // reset after the first step
  ASSERT_TRUE(StepUntil([&] { return !results.empty(); }));
  // Further frames would bring out a callback that fires twice.
  player.Step(3);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0]->Get<int32_t>("n"), 41);
  EXPECT_EQ(results[0]->Get<std::string>("s"), "forty-one");
  EXPECT_EQ(notices, (std::vector<KorvNetClient::Status>{KorvNetClient::Status::eStartRequest,
                                                        KorvNetClient::Status::eEndRequest}));
  EXPECT_TRUE(errors.empty());
  EXPECT_NE(server.Log().find("bcserver: http action=7101"), std::string::npos);
}

// A refusal by the server is reported with the same kind as a failed connection. Only the id and
// the text, taken from the rule's description, tell what happened, and the result callback is not
// called.
TEST_F(HttpClientTest, ServerStatusFiveReportsItsDescription) {
  int callbacks = 0;
  ASSERT_TRUE(client->Send(7105, [&](std::shared_ptr<ActionResult>) { ++callbacks; }, nullptr, false));
  ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(errors[0].kind, KorvNetClient::eNetError::eConnectFailed);
  EXPECT_EQ(errors[0].id, 7105);
  EXPECT_EQ(errors[0].text, "not allowed");
  EXPECT_EQ(callbacks, 0);
}

TEST_F(HttpClientTest, OverTimeIsReportedWhateverTheServerAnswered) {
  double now = 1000;
  // Readings go 1031, 1062, 1093 and so on, so any two are at least 31 s apart and the request is
  // over time without real waiting. The server's good answer is then dropped.
  client->elapsedClock = [&] { return now += 31; };  // every reading 31 s after the last
  int callbacks = 0;
  ASSERT_TRUE(client->Send(7101, [&](std::shared_ptr<ActionResult>) { ++callbacks; }, nullptr, false));
  ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(errors[0].id, 7101);
  EXPECT_EQ(errors[0].text, "http request over time");
  EXPECT_EQ(callbacks, 0);
}

TEST_F(HttpClientTest, CommonCallbackCanRefuseDecoding) {
  LogCapture log;
  // Returning false stops the answer before the action sees it, so nothing is decoded.
  client->CommonCallback = [](std::shared_ptr<NetReader>) { return false; };
  ASSERT_TRUE(client->Send(7101, nullptr, nullptr, false));
  ASSERT_TRUE(StepUntil([&] { return log.Contains("Decode package fail."); }));
  EXPECT_EQ(Action7101::decodes, 0);
}

TEST_F(HttpClientTest, ScriptBuiltRequestsAnswerThroughOnGetMsg) {
  std::vector<std::shared_ptr<SocketPackage>> got;
  client->OnGetMsg = [&](std::shared_ptr<SocketPackage> p) { got.push_back(p); };
  client->Writer()->WriteInt32("actionId", 7200);
  client->SendCurAction(7200);
  client->Writer()->WriteInt32("actionId", 7105);
  client->SendCurAction(7105);
  // The two answers part ways: status 0 goes to OnGetMsg, while status 5 goes only to
  // NetErrorCallback.
  ASSERT_TRUE(StepUntil([&] { return got.size() == 1 && errors.size() == 1; }));
  EXPECT_EQ(got[0]->ActionId, 7200);
  EXPECT_EQ(got[0]->Reader->GetInt(), 9);
  EXPECT_EQ(errors[0].id, 7105);
  EXPECT_EQ(errors[0].text, "not allowed");

  double now = 0;
  client->elapsedClock = [&] { return now += 40; };
  int timeouts = 0;
  // For a request built by hand a late answer is told through OnSendTimeOut, and its package is
  // not delivered, so got stays at 1.
  client->OnSendTimeOut = [&] { ++timeouts; };
  client->Writer()->WriteInt32("actionId", 7200);
  client->SendCurAction(7200);
  ASSERT_TRUE(StepUntil([&] { return timeouts == 1; }));
  EXPECT_EQ(got.size(), 1u);
}

TEST_F(HttpClientTest, TransportFailureIsAConnectFailure) {
  // The request is sent to a port nobody listens on any more. Send still returns true, as the
  // failure shows only in a later frame.
  server.Stop();
  ASSERT_TRUE(client->Send(7101, nullptr, nullptr, false));
  ASSERT_TRUE(StepUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(errors[0].kind, KorvNetClient::eNetError::eConnectFailed);
  EXPECT_FALSE(errors[0].text.empty());
}

TEST(HttpPackage, OnlyExactGzipEncodingIsInflated) {
  Bytes plain = {1, 2, 3};
  Bytes gz = net_gzip::Gzip(plain.data(), plain.size());
  EXPECT_EQ(HttpPackage::DecodeBody(gz, std::string("gzip")), plain);
  // The match is case-sensitive: any value but "gzip", or none, returns the body still compressed.
  EXPECT_EQ(HttpPackage::DecodeBody(gz, std::string("GZIP")), gz);
  EXPECT_EQ(HttpPackage::DecodeBody(gz, std::nullopt), gz);
  engine::PlayerOptions ios;
  ios.platform = engine::RuntimePlatform::IOS;
  // Constructing the player is what changes the platform DecodeBody sees; nothing is passed to it.
  engine::Player player(ios);
  EXPECT_EQ(HttpPackage::DecodeBody(gz, std::string("gzip")), gz);  // the iOS stack has decoded it already

  HttpPackage late;
  // The flag alone makes the error text. A package that has neither failed nor run late has no
  // error at all.
  late.IsOverTime = true;
  EXPECT_EQ(late.error(), "http request over time");
  EXPECT_FALSE(HttpPackage().error());
}

}  // namespace
