/*
 * Checks how a game action is created, sent, decoded and answered. An action is made by the
 * factory from its id, writes its parameters after the common head, reads the reply's body and
 * hands the result to its callbacks. EchoAction plays this through with one text field. Errors
 * thrown by creators, decoders and callbacks must end in the log and a plain failure result rather
 * than reach the caller. The parameter container that carries values in both directions is tested
 * last.
 */
#include <gtest/gtest.h>

#include "net/action_factory.h"
#include "net/game_action.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net_test_support.h"

namespace {

// Sends one text and reads one back. DecodePackage throws on an empty body on purpose, so that
// TryDecodePackage has something to catch.
class EchoAction : public BaseAction {
 public:
  EchoAction() : BaseAction(7001) {}
  void SendParameter(NetWriter& w, const std::shared_ptr<ActionParam>& p) override {
    // Both a missing parameter object and a missing entry pass on an empty optional instead of
    // failing.
    w.WriteString("text", p ? p->Get<std::string>("TEXT") : std::nullopt);
  }
  void DecodePackage(NetReader& r) override {
    if (r.Buffer().empty()) throw std::runtime_error("empty body");
    result_ = std::make_shared<ActionResult>();
    result_->Set("text", r.ReadString().value_or(""));
  }
  std::shared_ptr<ActionResult> GetResponseData() override { return result_; }

 private:
  std::shared_ptr<ActionResult> result_;
};

TEST(ActionFactory, FindsRegisteredClassesByName) {
  ActionFactory::Register<EchoAction>(7001);
  // Registering by number stores the class under the name Action followed by the id, the same form
  // used for Action7003 below.
  EXPECT_EQ(ActionFactory::Name(7001), "Action7001");
  auto a = ActionFactory::Create(7001);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->ActionId(), 7001);
  EXPECT_NE(a, ActionFactory::Create(7001));  // a new object each time
  // The id may arrive as text or as a double, the type Lua numbers have, and still finds the
  // class.
  EXPECT_TRUE(ActionFactory::Create(std::any(std::string("7001"))));
  EXPECT_TRUE(ActionFactory::Create(std::any(7001.0)));
  EXPECT_FALSE(ActionFactory::Create(7002));
  nettest::LogCapture log;
  // Text that is no number gives a null pointer and a log line, not an exception.
  EXPECT_FALSE(ActionFactory::Create(std::any(std::string("x"))));
  EXPECT_TRUE(log.Contains("GameAction create error:"));

  ActionFactory::Register("Action7003", []() -> std::shared_ptr<GameAction> { throw std::runtime_error("boom"); });
  EXPECT_FALSE(ActionFactory::Create(7003));
  EXPECT_TRUE(log.Contains("GameAction create error:boom"));
  // The registry is static and outlives the test, so the throwing creator is taken out again.
  ActionFactory::Unregister("Action7003");
}

TEST(GameAction, SendWritesHeadThenParameters) {
  EchoAction a;
  NetWriter w;
  auto p = std::make_shared<ActionParam>();
  p->Set("Text", std::string("hi there"));
  a.Send(p, w);
  // The head fields come first and the action's own parameters follow the actionId. The value was
  // stored as Text and read as TEXT, and its space is encoded as a plus sign.
  EXPECT_EQ(w.ParamText(), "MsgId=1&Sid=&Uid=0&St=&actionId=7001&text=hi+there");
}

TEST(GameAction, DecodeAndCallbackErrorsAreCaughtAndLogged) {
  EchoAction a;
  nettest::LogCapture log;
  NetReader empty(std::make_shared<DefaultHeadFormater>());
  // Nothing was pushed into this reader, so its buffer is empty and DecodePackage throws.
  EXPECT_FALSE(a.TryDecodePackage(empty));
  EXPECT_TRUE(log.Contains("Action 7001 decode package error:empty body"));

  int calls = 0;
  a.Callback.Add([&](std::shared_ptr<ActionResult>) { ++calls; });
  a.Callback.Add([&](std::shared_ptr<ActionResult>) { throw std::runtime_error("bad script"); });
  a.Callback.Add([&](std::shared_ptr<ActionResult>) { ++calls; });
  // The exception is caught around the whole chain rather than per entry, so the third callback
  // never runs.
  a.OnCallback(std::make_shared<ActionResult>());
  EXPECT_EQ(calls, 1);  // the failing entry ends the invocation
  EXPECT_TRUE(log.Contains("Action 7001 callback process error:bad script"));
}

TEST(ActionParam, NamesIgnoreCaseAndTypesAreChecked) {
  ActionParam p;
  p.Set("roleName", std::string("Ann"));
  p.Set("Level", 3);
  EXPECT_EQ(p.Get<std::string>("ROLENAME"), "Ann");
  EXPECT_FALSE(p.Get<std::string>("missing"));
  EXPECT_FALSE(p["missing"].has_value());
  // A wrong type throws, while a missing name gives an empty optional, so the two mistakes can be
  // told apart.
  EXPECT_THROW(p.Get<std::string>("level"), std::invalid_argument);
  std::vector<std::string> seen;
  p.Foreach([&](const std::string& name, const std::any&) {
    seen.push_back(name);
    // Returning false stops the walk, so only one of the two entries is seen.
    return false;
  });
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(p.ToArray().size(), 2u);
  // A result can also carry one unnamed value. HasValue reports that form only, so it stays false
  // for p, which was filled by name.
  ActionResult single(std::any(5));
  EXPECT_TRUE(single.HasValue);
  EXPECT_EQ(std::any_cast<int>(single.Value()), 5);
  EXPECT_FALSE(p.HasValue);
}

}  // namespace
