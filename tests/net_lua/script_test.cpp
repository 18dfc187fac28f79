// The network scripts of tests/scripts/net run in the real player against the
// real bcserver; the server's port reaches them in BC_NET_PORT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "integration/child_process.h"
#include "net_test_support.h"
#include "rules_file.h"

namespace {

// The answers the scripts check.
const char* kRules = R"({"actions": {
  "7301": {"status": 0, "body": [
    {"type": "int", "value": 42}, {"type": "string", "value": "echo"}, {"type": "short", "value": -5},
    {"type": "record", "fields": [{"type": "byte", "value": 7}, {"type": "double", "value": 2.5}]},
    {"type": "long", "value": 1099511627776}]}
}})";

// The exit status and the captured output travel together, so a failed check can print what the
// script said.
struct ScriptRun {
  int status;
  std::string output;
};

// Blocks until the player exits. `dir` is declared before `player` and so outlives it, which keeps
// the output file and the persistent folder in place while they are in use.
ScriptRun RunScript(const std::string& name, int port) {
  const char* src = std::getenv("BC_SOURCE_DIR");
  testing_support::TempDir dir;
  // Set before the child starts, since a process gets its environment at launch.
  setenv("BC_NET_PORT", std::to_string(port).c_str(), 1);
  testing_support::ChildProcess player(
      testing_support::ProgramPath("apps/bramblecrest/bramblecrest"),
      {"--exec", std::string(src ? src : ".") + "/tests/scripts/net/" + name, "--unthrottled", "--frames", "900",
       "--persistent", dir / "persistent"},
      dir / "out.txt");
  int status = player.Wait();
  return {status, player.Output()};
}

TEST(NetScripts, LoginEcho) {
  nettest::RulesFile rules(kRules);
  // The server comes up first because its port is known from the running object.
  nettest::BcServer server({"--rules", rules.path()});
  ScriptRun run = RunScript("login_echo.lua", server.port());
  EXPECT_EQ(run.status, 0) << run.output;
  // The exit status alone does not show that the script got to its end, so its closing marker is
  // looked for too.
  EXPECT_NE(run.output.find("SCRIPT OK"), std::string::npos) << run.output;
}

}  // namespace
