// Decoding the answers of the login and role actions.
#include <gtest/gtest.h>

#include "bcserver/response_writer.h"
#include "login_fixture.h"
#include "net/action_factory.h"
#include "net/head_formater.h"
#include "net/net_reader.h"
#include "support/log_capture.h"

namespace {

using bcserver::ResponseWriter;
using engine::LogLevel;

// Each test writes a response body by hand, has it packed like a server answer and runs it through
// the real reader and action, so the order and width of the writes must match what the action
// reads.
class ActionDecodeTest : public logintest::LoginTest {
 protected:
  static std::shared_ptr<NetReader> Answer(int32_t actionId, const ResponseWriter& body, int32_t status = 0,
                                           const std::string& description = "") {
    // The checks here and in Decoded are EXPECT, because ASSERT can only be used in functions that
    // return void.
    auto reader = std::make_shared<NetReader>(std::make_shared<DefaultHeadFormater>());
    EXPECT_TRUE(reader->PushNetStream(body.Package(status, 5, description, actionId, "2024-01-02 03:04:05"),
                                      NetworkType::Http, ResponseContentType::Stream));
    return reader;
  }
  // A new action of that number after decoding the answer.
  static std::shared_ptr<GameAction> Decoded(int32_t actionId, const ResponseWriter& body, int32_t status = 0,
                                             const std::string& description = "") {
    // The action is handed back so that a test can decode a second answer into the same object.
    auto action = ActionFactory::Create(actionId);
    EXPECT_TRUE(action);
    if (action) {
      EXPECT_TRUE(action->TryDecodePackage(*Answer(actionId, body, status, description)));
    }
    return action;
  }

  // The fixture is built anew for each test, so the exact counts below do not include messages
  // from other tests.
  testing_support::LogCapture log;
};

TEST_F(ActionDecodeTest, TheFactoryMakesEachActionUnderItsNumber) {
  struct Case {
    int32_t id;
    bool baseAction;
  };
  for (Case c : {Case{1001, true}, Case{1002, false}, Case{1005, true}, Case{1008, true}}) {
    auto action = ActionFactory::Create(c.id);
    ASSERT_TRUE(action) << c.id;
    EXPECT_EQ(action->ActionId(), c.id);
    // The cast yields null for an action that does not derive from BaseAction, which here is
    // expected of 1002 alone.
    EXPECT_EQ(dynamic_cast<BaseAction*>(action.get()) != nullptr, c.baseAction) << c.id;
    EXPECT_EQ(action->GetResponseData(), nullptr) << "no result before the first decode";
  }
}

TEST_F(ActionDecodeTest, LoginAnswerGivesSessionUserRoleFlagAndRoom) {
  ResponseWriter body;
  // The role flag travels as one byte and any nonzero value should read as true, hence 2 and not
  // 1.
  body.WriteString("a1b2c3").WriteString("10001").Write<uint8_t>(2).Write<int32_t>(31);
  // The pointer to the action is dropped at the end of this statement, so the result has to stay
  // valid without it.
  auto r = Decoded(1001, body)->GetResponseData();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Get<std::string>("SessionID"), "a1b2c3");
  EXPECT_EQ(r->Get<std::string>("UserID"), "10001");
  EXPECT_EQ(r->Get<bool>("AnyRole"), true);
  EXPECT_EQ(r->Get<int32_t>("ChatRoomt"), 31);
  EXPECT_EQ(log.Count(LogLevel::Info, "GetUserId:10001"), 1);
}

TEST_F(ActionDecodeTest, ShortLoginAnswerStoresNeutralValues) {
  auto r = Decoded(1001, ResponseWriter{})->GetResponseData();
  ASSERT_TRUE(r);
  // For the strings a missing entry and an empty one are both accepted. The flag and the room
  // below are compared directly, so they must be stored as false and 0: an entry that is absent
  // would not compare equal.
  EXPECT_EQ(r->Get<std::string>("SessionID").value_or(""), "");
  EXPECT_EQ(r->Get<std::string>("UserID").value_or(""), "");
  EXPECT_EQ(r->Get<bool>("AnyRole"), false);
  EXPECT_EQ(r->Get<int32_t>("ChatRoomt"), 0);
  EXPECT_TRUE(log.Contains("GetUserId:"));
}

TEST_F(ActionDecodeTest, RegistrationAnswerGivesPassportAndPassword) {
  ResponseWriter body;
  body.WriteString("bc100001").WriteString("k7m2p9qa");
  auto r = Decoded(1002, body)->GetResponseData();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Get<std::string>("passportID"), "bc100001");
  EXPECT_EQ(r->Get<std::string>("password"), "k7m2p9qa");
  // The password may appear in the result but not in the log.
  EXPECT_FALSE(log.Contains("k7m2p9qa"));
}

TEST_F(ActionDecodeTest, RoleCreationAnswerIsAnEmptyResult) {
  auto r = Decoded(1005, ResponseWriter{})->GetResponseData();
  ASSERT_TRUE(r);
  // A success without fields still gives a result, with no entries, unlike the null before the
  // first decode.
  EXPECT_EQ(r->Count(), 0u);
}

// Fields go out in the order the action reads them: role id, name, head image and sex byte, then
// level, experience, life and maximum life.
ResponseWriter RoleBody(const std::string& name) {
  ResponseWriter body;
  body.Write<int32_t>(12).WriteString(name).WriteString("h7").Write<uint8_t>(1);
  body.Write<int32_t>(30).Write<int32_t>(4500).Write<int32_t>(80).Write<int32_t>(120);
  return body;
}

TEST_F(ActionDecodeTest, EnterWorldAnswerGivesTheRoleAndNamesIt) {
  // GameSetting is one shared instance that outlives the test, so a known name is set first to
  // make the change visible.
  GameSetting::Instance().RoleName = "before";
  auto r = Decoded(1008, RoleBody("荆棘骑士"))->GetResponseData();
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Get<int32_t>("RoleID"), 12);
  EXPECT_EQ(r->Get<std::string>("RoleName"), "荆棘骑士");
  EXPECT_EQ(r->Get<std::string>("HeadImg"), "h7");
  EXPECT_EQ(r->Get<uint8_t>("Sex"), 1);
  EXPECT_EQ(r->Get<int32_t>("LvNum"), 30);
  EXPECT_EQ(r->Get<int32_t>("ExperienceNum"), 4500);
  EXPECT_EQ(r->Get<int32_t>("LifeNum"), 80);
  EXPECT_EQ(r->Get<int32_t>("LifeMaxNum"), 120);
  EXPECT_EQ(GameSetting::Instance().RoleName, "荆棘骑士");
}

TEST_F(ActionDecodeTest, RefusedEnterWorldIsLoggedAndChangesNothing) {
  GameSetting::Instance().RoleName = "before";
  // The body is complete and well formed, so only the status 7 can keep its name from being taken
  // over. Decoded also expects TryDecodePackage to return true here: a refusal still counts as a
  // decoded answer.
  auto action = Decoded(1008, RoleBody("ignored"), 7, "no role");
  EXPECT_EQ(log.Count(LogLevel::Error, "Action 1008 error 7-no role"), 1);
  EXPECT_EQ(action->GetResponseData(), nullptr);
  EXPECT_EQ(GameSetting::Instance().RoleName, "before");

  // A later refusal keeps the result of the earlier success.
  ASSERT_TRUE(action->TryDecodePackage(*Answer(1008, RoleBody("Kit"))));
  auto kept = action->GetResponseData();
  ASSERT_TRUE(action->TryDecodePackage(*Answer(1008, RoleBody("Other"), 3, "not logged in")));
  // Compares the pointers, so the refused answer must leave the very same result object in place,
  // not an equal copy.
  EXPECT_EQ(action->GetResponseData(), kept);
  EXPECT_EQ(GameSetting::Instance().RoleName, "Kit");
  EXPECT_EQ(log.Count(LogLevel::Error, "Action 1008 error 3-not logged in"), 1);
}

}  // namespace
