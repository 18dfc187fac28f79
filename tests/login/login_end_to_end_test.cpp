// Registration, login, role creation and entering the world against the real
// bcserver on loopback, over the socket and over HTTP.
#include <gtest/gtest.h>

#include "login_fixture.h"
#include "net/action_factory.h"
#include "net/crypto/des_algorithm_new.h"
#include "net/korv_net_client.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net_test_support.h"
#include "support/log_capture.h"
#include "support/test_player.h"

namespace {

using nettest::BcServer;

enum class Transport { Socket, Http };

// One shape for the outcome on both transports. The defaults, not ok with no description and no
// result, are also what Call returns when no answer arrives in time.
struct Reply {
  bool ok = false;
  std::string description;
  std::shared_ptr<ActionResult> result;
};

// Runs the same scenarios over both transports. Call hides how an answer arrives, so the tests
// only look at a Reply; a test calls Start first, then Register and Login as it needs them.
class LoginEndToEnd : public logintest::LoginTest, public ::testing::WithParamInterface<Transport> {
 protected:
  LoginEndToEnd() {
    // Cleared so that a role name found later can only come from the test's own calls.
    GameSetting::Instance().RoleName.reset();
    client = KorvNetClient::Create();
    if (GetParam() == Transport::Socket) {
      // Socket answers reach the scripts' OnGetMsg; they decode them with the action of their number.
      client->OnGetMsg = [this](std::shared_ptr<SocketPackage> p) {
        // Call takes the newest entry as its answer, so packages of action 1 must not get into the
        // list.
        if (p->ActionId != 1) pushed.push_back(p);
      };
    } else {
      client->NetErrorCallback = [this](KorvNetClient::eNetError, int32_t, std::string text) { errors.push_back(text); };
    }
  }
  // Kept apart from the constructor because tests pass their own server arguments, and the URL is
  // known only once the server exists.
  void Start(std::vector<std::string> args = {}) {
    server = std::make_unique<BcServer>(std::move(args));
    client->SetUrl(GetParam() == Transport::Socket ? server->address() : server->httpUrl());
  }

  Reply Call(int32_t actionId, std::shared_ptr<ActionParam> param = nullptr) {
    Reply reply;
    if (GetParam() == Transport::Socket) {
      // Earlier answers stay in the list, so only growth beyond this size counts as the answer to
      // this call.
      size_t before = pushed.size();
      EXPECT_TRUE(client->Send(actionId, nullptr, param, false));
      if (!StepUntil([&] { return pushed.size() > before; })) return reply;
      std::shared_ptr<SocketPackage> p = pushed.back();
      EXPECT_EQ(p->ActionId, actionId);
      auto action = ActionFactory::Create(actionId);
      // Decoding must succeed for a refusal too; whether the request was accepted is read from the
      // reader's Success, not from this result.
      EXPECT_TRUE(action->TryDecodePackage(*p->Reader));
      return {p->Reader->Success(), p->Reader->Description(), action->GetResponseData()};
    }
    size_t before = errors.size();
    bool answered = false;
    // Over HTTP this callback marks success, while a refusal shows up as a new entry in errors, so
    // the wait below watches both.
    EXPECT_TRUE(client->Send(actionId, [&](std::shared_ptr<ActionResult> r) {
      reply = {true, "", r};
      answered = true;
    }, param, false));
    if (!StepUntil([&] { return answered || errors.size() > before; })) return reply;
    if (!answered) reply.description = errors.back();
    return reply;
  }

  // Logs in with the settings' passport and password; on success the writer carries the session.
  Reply Login() {
    // A failed login returns before the writer is touched, so the session and user of an earlier
    // login stay in place.
    Reply r = Call(1001);
    if (!r.ok) return r;
    client->Writer()->SetSessionID(r.result->Get<std::string>("SessionID"));
    // The id arrives as text; "0" stands in for a missing one, because std::stoull throws on an
    // empty string.
    client->Writer()->SetUserID(std::stoull(r.result->Get<std::string>("UserID").value_or("0")));
    // Comes after the two setters, so the heartbeat is rebuilt with the new session and user
    // already in the writer.
    if (GetParam() == Transport::Socket) client->ReBuildHearbeat();
    return r;
  }

  // The passport and password of a new account.
  std::pair<std::string, std::string> Register() {
    Reply r = Call(1002);
    // ASSERT_TRUE cannot be used in a function that returns a value, hence the check for a null
    // result, which yields two empty strings.
    EXPECT_TRUE(r.ok) << r.description;
    if (!r.result) return {};
    return {r.result->Get<std::string>("passportID").value_or(""), r.result->Get<std::string>("password").value_or("")};
  }

  // Steps the player before each look at the predicate, so that callbacks get to run while the
  // test waits.
  bool StepUntil(const std::function<bool()>& pred) {
    return nettest::WaitFor([&] {
      player->Step(1);
      return pred();
    });
  }

  // Declared first, so it exists before the constructor body creates the client and is destroyed
  // after the server.
  testing_support::TestPlayer player;
  testing_support::LogCapture log;
  std::unique_ptr<BcServer> server;
  KorvNetClient* client = nullptr;
  std::vector<std::shared_ptr<SocketPackage>> pushed;
  std::vector<std::string> errors;
};

TEST_P(LoginEndToEnd, RegisterLogInCreateARoleAndEnterTheWorld) {
  Start();
  auto [pid, password] = Register();
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(password.size(), 8u);
  GameSetting::Instance().Pid = pid;
  GameSetting::Instance().Password = password;

  Reply login = Login();
  ASSERT_TRUE(login.ok) << login.description;
  std::string userId = login.result->Get<std::string>("UserID").value_or("");
  EXPECT_FALSE(userId.empty());
  EXPECT_EQ(login.result->Get<bool>("AnyRole"), false);
  EXPECT_TRUE(log.Contains("GetUserId:" + userId));

  // Entering without a role must be refused and must leave the RoleName setting unset, as checked
  // below.
  Reply noRole = Call(1008);
  EXPECT_FALSE(noRole.ok);
  EXPECT_EQ(noRole.description, "no role");
  if (GetParam() == Transport::Socket) {  // over HTTP a refusal goes to NetErrorCallback undecoded
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Action 1008 error 7-no role"), 1);
  }
  EXPECT_EQ(GameSetting::Instance().RoleName, std::nullopt);

  auto role = std::make_shared<ActionParam>();
  // The name has multi-byte characters and a space, so its return from action 1008 shows that
  // escaping and storage keep it whole.
  role->Set("RoleName", std::string("荆棘 骑士"));
  role->Set("Sex", std::string("1"));
  role->Set("HeadID", std::string("h7"));
  Reply created = Call(1005, role);
  ASSERT_TRUE(created.ok) << created.description;
  ASSERT_TRUE(created.result);
  EXPECT_EQ(created.result->Count(), 0u);

  Reply world = Call(1008);
  ASSERT_TRUE(world.ok) << world.description;
  EXPECT_GT(world.result->Get<int32_t>("RoleID").value_or(0), 0);
  EXPECT_EQ(world.result->Get<std::string>("RoleName"), "荆棘 骑士");
  EXPECT_EQ(world.result->Get<std::string>("HeadImg"), "h7");
  EXPECT_EQ(world.result->Get<uint8_t>("Sex"), 1);
  EXPECT_EQ(world.result->Get<int32_t>("LvNum"), 1);
  EXPECT_EQ(world.result->Get<int32_t>("LifeMaxNum"), 100);
  EXPECT_EQ(GameSetting::Instance().RoleName, "荆棘 骑士");

  // The same account now reports AnyRole as true, where the first login said false.
  Reply again = Login();
  ASSERT_TRUE(again.ok) << again.description;
  EXPECT_EQ(again.result->Get<bool>("AnyRole"), true);

  // Neither side logs the password or the text that carries it.
  std::string pwd = DESAlgorithmNew().EncodePwd(password, GameSetting::DefaultClientPasswordKey);
  std::string serverLog = server->Log();
  // Shows that the server does log the login; without this, an empty log would pass the search for
  // secrets.
  EXPECT_NE(serverLog.find("action=1001"), std::string::npos);
  // The password is looked for in three forms: plain, enciphered, and enciphered with "%" escaped
  // as in the request.
  for (const std::string& secret : {password, pwd, logintest::EscapedPwd(pwd)}) {
    EXPECT_EQ(serverLog.find(secret), std::string::npos) << secret;
    EXPECT_FALSE(log.Contains(secret)) << secret;
  }
}

TEST_P(LoginEndToEnd, AWrongPasswordIsRefused) {
  Start();
  auto [pid, password] = Register();
  GameSetting::Instance().Pid = pid;
  GameSetting::Instance().Password = password + "x";
  Reply wrong = Login();
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(wrong.description, "wrong password");
  // With the password unset the request has no Pwd at all, and the server must treat that like a
  // wrong one.
  GameSetting::Instance().Password.reset();
  EXPECT_EQ(Login().description, "wrong password") << "no password is no proof";
  // The password is still unset here, so the answer shows that an unknown account is reported
  // ahead of the missing password.
  GameSetting::Instance().Pid = "nobody";
  EXPECT_EQ(Login().description, "account not found");
}

TEST_P(LoginEndToEnd, ClientAndServerShareADeployedPasswordKey) {
  Start({"--password-key", "k9#other"});
  // Registration works despite the differing keys, because action 1002 sends no password.
  auto [pid, password] = Register();
  GameSetting::Instance().Pid = pid;
  GameSetting::Instance().Password = password;
  EXPECT_EQ(Login().description, "wrong password") << "the default key does not match the server's";
  // The next login picks the key up from the settings, with no new client or account needed.
  AppSettings::Set("ClientPasswordKey", "k9#other");
  Reply login = Login();
  EXPECT_TRUE(login.ok) << login.description;
}

// The generator names the cases Socket and Http in the test output instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(Transports, LoginEndToEnd, ::testing::Values(Transport::Socket, Transport::Http),
                         [](const auto& info) { return info.param == Transport::Socket ? "Socket" : "Http"; });

}  // namespace
