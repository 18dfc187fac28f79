// bcserver refuses a rules file with a mistake in it, naming the field, and
// a port it cannot listen on.
#include <gtest/gtest.h>

#include <regex>

#include "script_game.h"

using namespace testing_support;

TEST(BcserverRules, AMistakeInTheRulesFileIsNamedAndTheServerDoesNotStart) {
  struct Case {
    const char* rules;
    const char* message;
  };
  // Each message gives the path to the field, with list positions counted from 0: the bad type
  // inside the record is body[0].fields[0].type. Messages are matched as substrings, so the last
  // case can leave out the leading "actions.2001.".
  const Case cases[] = {
      {R"([{"actions": {}}])", "expected a JSON object"},
      {R"({"acounts": []})", "unknown key \"acounts\" (known: actions, accounts)"},
      {R"({"actions": {"abc": {}}})", "key \"abc\" is not an action number"},
      {R"({"actions": {"2001": {"bdy": []}}})", "actions.2001: unknown key \"bdy\""},
      {R"({"actions": {"2001": {"body": [{"type": "short", "value": 99999}]}}})",
       "actions.2001.body[0].value: 99999 does not fit a short (-32768..32767)"},
      {R"({"actions": {"2001": {"body": [{"type": "record", "fields": [{"type": "text"}]}]}}})",
       "actions.2001.body[0].fields[0].type: unknown field type \"text\""},
      {R"({"actions": {"2001": {"status": "ok"}}})", "actions.2001.status: expected a whole number"},
      {R"({"accounts": [{"pid": "ann"}]})", "accounts[0]: needs \"pid\" and \"pwd\""},
      {R"({"actions": {"2001": {"body": [{"type": "string", "value": 5}]}}})", "body[0].value: expected a text"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "rules.json", c.rules);
    // Port 0 lets the system pick a free port, so a port already taken cannot be the reason a case
    // fails.
    ChildProcess server(Bcserver(), {"--port", "0", "--rules", dir / "rules.json"}, dir / "out.txt");
    // A rules mistake exits with 2, while a port that cannot be opened exits with 1 in the test
    // below. Wait returns here only because the server stops by itself.
    EXPECT_EQ(server.Wait(), 2) << c.rules;
    EXPECT_NE(server.Output().find(c.message), std::string::npos) << c.rules << "\n" << server.Output();
    EXPECT_NE(server.Output().find(dir / "rules.json"), std::string::npos) << "names the file";
  }
}

TEST(BcserverRules, APortInUseIsNamed) {
  TempDir dir;
  ChildProcess first(Bcserver(), {"--port", "0"}, dir / "first.txt");
  // The second server may start only once this line is out: before that the port is neither known
  // nor sure to be held.
  ASSERT_TRUE(first.WaitForOutput("bcserver listening on")) << first.Output();
  std::smatch m;
  // The matches in m point into this string, so it must be a named copy that lives as long as m[1]
  // is used.
  std::string out = first.Output();
  ASSERT_TRUE(std::regex_search(out, m, std::regex("listening on ([0-9]+)")));
  // The first server is still running and holds the port while the second one asks for the same
  // number.
  ChildProcess second(Bcserver(), {"--port", m[1]}, dir / "second.txt");
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.Output().find("cannot listen on 127.0.0.1 port " + std::string(m[1])), std::string::npos)
      << second.Output();
  EXPECT_NE(second.Output().find("Address already in use"), std::string::npos) << second.Output();
}
