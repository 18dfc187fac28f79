// The request texts the login and role actions write.
#include <gtest/gtest.h>

#include <regex>

#include "engine/node.h"
#include "login_fixture.h"
#include "net/action_factory.h"
#include "net/crypto/des_algorithm_new.h"
#include "net/korv_net_client.h"
#include "net/login/action1005.h"
#include "support/log_capture.h"
#include "support/test_player.h"

namespace {

using logintest::EscapedPwd;
using logintest::StampedPrefix;

// Gives each setting the actions read a known value, so the tests can spell out whole request
// texts. The values are picked to show escaping: "+" in "ann+1" must come out as "%2b", and the
// space in "1.2 beta" as "+".
class ActionRequestTest : public logintest::LoginTest {
 protected:
  ActionRequestTest() {
    writer.SetSessionID("s9f");
    writer.SetUserID(10077);
    writer.SetStime("2024-01-02 03:04:05");
    GameSetting& s = GameSetting::Instance();
    s.Pid = "ann+1";
    s.Password = "pässwörd 1";
    s.DeviceID = "00-E1-4C";
    s.MobileType = 2;
    s.GameID = 7;
    s.RetailID = "0042";
    s.ClientAppVersion = "1.2 beta";
    s.ScreenX = 1280;
    s.ScreenY = 720;
    s.ServerID = 3;
  }
  // The parameter text after the writer's stamp, as the action wrote it.
  std::string Written(int32_t actionId, const std::shared_ptr<ActionParam>& param = nullptr) {
    // Taken before the action runs, so an action that disturbed the stamp would fail the
    // comparison below.
    std::string prefix = StampedPrefix(writer);
    auto action = ActionFactory::Create(actionId);
    EXPECT_TRUE(action) << actionId;
    // EXPECT_TRUE does not stop the function, so this return keeps an unknown action number from
    // being dereferenced.
    if (!action) return {};
    action->Send(param, writer);
    const std::string& text = writer.ParamText();
    EXPECT_EQ(text.substr(0, prefix.size()), prefix);
    // The min keeps substr from throwing std::out_of_range when the text is shorter than the
    // prefix; the mismatch is then reported by the expectation above.
    return text.substr(std::min(prefix.size(), text.size()));
  }
  static std::string Enciphered(const std::string& password, const std::string& key) {
    return DESAlgorithmNew().EncodePwd(password, key);
  }

  NetWriter writer;
};

TEST_F(ActionRequestTest, LoginWritesPidEncipheredPwdAndDevice) {
  std::string pwd = Enciphered("pässwörd 1", GameSetting::DefaultClientPasswordKey);
  // EscapedPwd only rewrites "%", so the expected text is right only while the cipher text stays
  // within these characters.
  EXPECT_TRUE(std::regex_match(pwd, std::regex("[A-Za-z0-9%]+"))) << pwd;
  EXPECT_EQ(DESAlgorithmNew().DecodePwd(pwd, GameSetting::DefaultClientPasswordKey), "pässwörd 1");

  // The cipher text may hold "%" itself and is escaped again on writing: "a%2B" would be sent as
  // "a%252B".
  std::string text = Written(1001);
  EXPECT_EQ(text, "&actionId=1001&Pid=ann%2b1&Pwd=" + EscapedPwd(pwd) + "&DeviceID=00-E1-4C");
  EXPECT_EQ(writer.ParamText().find("p%c3%a4ss"), std::string::npos) << "the password itself is never sent";
}

TEST_F(ActionRequestTest, LoginEnciphersWithTheDeployedKey) {
  AppSettings::Set("ClientPasswordKey", "k9#other");
  std::string pwd = Enciphered("pässwörd 1", "k9#other");
  // If both keys gave the same cipher text, an action that ignored the deployed key would still
  // pass, so the test stops here.
  ASSERT_NE(pwd, Enciphered("pässwörd 1", GameSetting::DefaultClientPasswordKey));
  EXPECT_EQ(Written(1001), "&actionId=1001&Pid=ann%2b1&Pwd=" + EscapedPwd(pwd) + "&DeviceID=00-E1-4C");
}

TEST_F(ActionRequestTest, LoginWithoutAPasswordLeavesPwdOut) {
  // An unset optional drops the whole parameter, name included, instead of writing an empty
  // "&Pwd=".
  GameSetting::Instance().Password.reset();
  GameSetting::Instance().Pid.reset();
  EXPECT_EQ(Written(1001), "&actionId=1001&DeviceID=00-E1-4C");
}

TEST_F(ActionRequestTest, RegistrationWritesTheDeviceSettings) {
  auto ignored = std::make_shared<ActionParam>();
  // The caller's "9" must lose to the setting's 2, since registration takes its values from
  // GameSetting.
  ignored->Set("MobileType", std::string("9"));
  EXPECT_EQ(Written(1002, ignored),
            "&actionId=1002&MobileType=2&GameID=7&RetailID=0042&ClientAppVersion=1.2+beta&ScreenX=1280&ScreenY=720"
            "&DeviceID=00-E1-4C&ServerID=3");
}

TEST_F(ActionRequestTest, RoleCreationReadsTheCallersTextsWhateverTheirCase) {
  const std::string settings =
      "&RetailID=0042&Pid=ann%2b1&MobileType=2&ScreenX=1280&ScreenY=720&ClientAppVersion=1.2+beta&GameType=7&ServerID=3";
  auto param = std::make_shared<ActionParam>();
  // The lookup ignores case, while the request uses fixed names: "ROLENAME" is written as UserName
  // and "headid" as HeadID.
  param->Set("ROLENAME", std::string("荆棘 骑士"));
  param->Set("sex", std::string("1"));
  param->Set("headid", std::string("h7"));
  EXPECT_EQ(Written(1005, param),
            "&actionId=1005&UserName=%e8%8d%86%e6%a3%98+%e9%aa%91%e5%a3%ab&Sex=1&HeadID=h7" + settings);

  // Written returns everything after the stamp, so text left from the previous request would show
  // up in the next comparison.
  writer.ResetData();
  auto partial = std::make_shared<ActionParam>();
  partial->Set("roleName", std::string("Kit"));
  EXPECT_EQ(Written(1005, partial), "&actionId=1005&UserName=Kit" + settings);

  writer.ResetData();
  EXPECT_EQ(Written(1005), "&actionId=1005" + settings);
}

TEST_F(ActionRequestTest, EnterWorldHasNoParameters) { EXPECT_EQ(Written(1008), "&actionId=1008"); }

TEST_F(ActionRequestTest, RoleCreationRefusesAParameterThatIsNotText) {
  auto param = std::make_shared<ActionParam>();
  // An int, not the text "1". SendParameter is called directly so that the exception reaches the
  // test.
  param->Set("Sex", 1);
  Action1005 action;
  EXPECT_THROW(action.SendParameter(writer, param), std::invalid_argument);
}

// Through the client, the refusal is a false result and a log line on either
// transport, and the half-written request is dropped.
class RefusedSendTest : public ActionRequestTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedSendTest, IsReportedAndNothingIsSent) {
  testing_support::TestPlayer player;
  KorvNetClient* client = KorvNetClient::Create();
  // The form of the URL picks the transport. Nothing has to listen there, because the refusal
  // comes before a connection is opened.
  client->SetUrl(std::string(GetParam()));
  auto param = std::make_shared<ActionParam>();
  param->Set("roleName", 42);
  testing_support::LogCapture log;
  EXPECT_FALSE(client->Send(1005, nullptr, param, false));
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Action 1005 send parameter error:"), 1);
  // A leftover actionId would mean that the next request starts behind the remains of this one.
  EXPECT_EQ(client->Writer()->ParamText().find("actionId"), std::string::npos);
  EXPECT_EQ(client->socket(), nullptr) << "no connection was opened for it";
}

INSTANTIATE_TEST_SUITE_P(Transports, RefusedSendTest, ::testing::Values("127.0.0.1:1", "http://127.0.0.1:1/"));

}  // namespace
