// The services' Lua files under tests/scripts/services, each run by the real
// player with --exec over a fresh persistent folder. A file passes when the
// player exits 0 having printed "SCRIPT OK" (check.done) and no failure or
// Lua error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "services/nginx_server.h"

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v ? v : fallback;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct ShellRun {
  int status = -1;
  std::string output;
};

class ServiceScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    player_ = Env("BC_BINARY_DIR", "build") + "/apps/bramblecrest/bramblecrest";
    ASSERT_TRUE(fs::exists(player_)) << "no player at " << player_;
    std::string pattern = (fs::temp_directory_path() / "bc_services_lua_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ + "/persistent/SaveData");
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }

  static ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // Runs tests/scripts/services/<name>.lua; `before` goes in front of the
  // command (environment), `extra` after the player's arguments.
  void ExpectPasses(const std::string& name, const std::string& extra = "", const std::string& before = "",
                    bool unthrottled = true) {
    std::string file = Env("BC_SOURCE_DIR", ".") + "/tests/scripts/services/" + name + ".lua";
    ShellRun run = Shell(before + player_ + " --exec " + file + (unthrottled ? " --unthrottled" : "") +
                    " --frames 900 --persistent " + root_ + "/persistent " + extra);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("SCRIPT OK"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("SCRIPT FAILED"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Lua error"), std::string::npos) << run.output;
  }

  std::string player_;
  std::string root_;
};

TEST_F(ServiceScriptTest, SaveStore) {
  const std::string broken = root_ + "/persistent/SaveData/broken";
  std::ofstream(broken) << "{\"format\":\"bramblecrest-save\",\"version\":1,\"values\":{";
  ExpectPasses("save_store");
  EXPECT_EQ(ReadAll(broken), "{\"format\":\"bramblecrest-save\",\"version\":1,\"values\":{")
      << "a corrupt save file is never overwritten";
}

TEST_F(ServiceScriptTest, AdvertCachedPlaysAtOnce) { ExpectPasses("adverts_cached", "--set AdStandIn.LoadSeconds=1"); }

TEST_F(ServiceScriptTest, AdvertLoadErrorReportsFalseOnce) {
  ExpectPasses("adverts_load_error", "--set AdStandIn.FailLoad=1 --set AdStandIn.LoadSeconds=0.1");
}

TEST_F(ServiceScriptTest, CloudBatchesAgainstAWebDavStore) {
  NginxServer nginx(root_ + "/nginx");
  ASSERT_TRUE(nginx.ok()) << nginx.errorLog();
  // Transfers take real time, so these frames run at the normal pace (the
  // script quits once done).
  ExpectPasses("cloud_batches", "", "BC_COS_ENDPOINT=" + nginx.endPoint() + " ", false);
  EXPECT_TRUE(fs::exists(nginx.www() + "/saves-bucket/saves/b"));
  EXPECT_EQ(nginx.accessLog().find("test-secret"), std::string::npos) << "the secret key never travels";
}

}  // namespace
