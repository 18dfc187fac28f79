// The script debugger end to end: a Debug Adapter Protocol client on
// loopback drives the real player running a small game.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "child_process.h"
#include "support/temp_dir.h"

using Json = nlohmann::json;
using namespace testing_support;

namespace {

// Without BC_SOURCE_DIR the path is relative, so the tests must then run from the source root.
std::string Fixture(const std::string& name) {
  const char* root = std::getenv("BC_SOURCE_DIR");
  return std::string(root ? root : ".") + "/tests/debugger/fixtures/" + name;
}

// A minimal DAP client: framed JSON requests, and waiting for a response or event.
class DapClient {
 public:
  explicit DapClient(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~DapClient() { Close(); }
  bool connected() const { return connected_; }
  // May be called twice: fd_ becomes -1, so the destructor closes nothing after an explicit Close.
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // Returns the sequence number that Response needs to find the answer. MSG_NOSIGNAL turns a write
  // to a closed connection into an error instead of a SIGPIPE that would kill the test.
  int Send(const std::string& command, Json arguments = Json::object()) {
    const int seq = next_++;
    const std::string body = Json{{"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", arguments}}.dump();
    const std::string frame = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL);
    return seq;
  }
  // The response to request `seq` (events that come first are kept).
  Json Response(int seq) {
    return Wait([seq](const Json& m) { return m["type"] == "response" && m["request_seq"] == seq; });
  }
  Json Request(const std::string& command, Json arguments = Json::object()) {
    return Response(Send(command, std::move(arguments)));
  }
  Json WaitEvent(const std::string& name) {
    return Wait([&](const Json& m) { return m["type"] == "event" && m["event"] == name; });
  }

 private:
  // Looks through the kept messages first, then reads new ones and keeps those that do not match,
  // so events and responses may arrive in either order. A matched message is removed, so a later
  // wait for the same event needs a new one. On failure the test is marked failed and an empty
  // object comes back, and the caller goes on with it.
  template <class Pred>
  Json Wait(Pred pred) {
    for (auto it = kept_.begin(); it != kept_.end(); ++it)
      if (pred(*it)) {
        Json m = *it;
        kept_.erase(it);
        return m;
      }
    // The time is checked between messages, so a poll begun shortly before the end can still wait
    // its own 20 seconds.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      Json m = Next();
      if (m.is_null()) break;
      if (pred(m)) return m;
      kept_.push_back(m);
    }
    ADD_FAILURE() << "no awaited message from the debugger";
    return Json::object();
  }
  // Gives the next whole message, or null when poll times out or fails or the connection ends. One
  // recv may bring part of a frame or several, so in_ collects bytes until the header, the 4
  // separator bytes and the body are there, and keeps the remainder for the next call.
  Json Next() {
    while (true) {
      const size_t header = in_.find("\r\n\r\n");
      if (header != std::string::npos) {
        // Finished frames are erased from the front, so the first colon belongs to this frame's
        // header. stoul skips the blank and stops at the line end.
        const size_t length = std::stoul(in_.substr(in_.find(':') + 1));
        if (in_.size() >= header + 4 + length) {
          Json m = Json::parse(in_.substr(header + 4, length));
          in_.erase(0, header + 4 + length);
          return m;
        }
      }
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20000) <= 0) return nullptr;
      char buf[8192];
      const ssize_t n = recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return nullptr;
      in_.append(buf, static_cast<size_t>(n));
    }
  }

  int fd_ = -1;
  bool connected_ = false;
  int next_ = 1;
  std::string in_;
  std::vector<Json> kept_;
};

class DebuggerTest : public ::testing::Test {
 protected:
  // Port 0 lets the system choose a free port, which is then read from the player's output. A
  // failed check here does not stop the test body, so the tests assert port > 0 first.
  DebuggerTest()
      : player(ProgramPath("apps/bramblecrest/bramblecrest"),
               {"--exec", Fixture("main.lua"), "--debug-port", "0", "--persistent", dir / "p", "--data",
                dir / "d"},
               dir / "out.txt") {
    EXPECT_TRUE(player.WaitForOutput("debugger: listening on 127.0.0.1:"));
    std::smatch m;
    const std::string out = player.Output();
    if (std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:(\\d+)"))) port = std::stoi(m[1]);
  }
  // SIGTERM must bring a normal exit with code 0, also after a debug session.
  ~DebuggerTest() override {
    player.Signal(SIGTERM);
    EXPECT_EQ(player.Wait(), 0) << player.Output();
  }
  // The number of the last "tick N" line printed so far.
  int LastTick() const {
    const std::string out = player.Output();
    const size_t at = out.rfind("tick ");
    return at == std::string::npos ? 0 : std::stoi(out.substr(at + 5));
  }
  // Waits for a multiple of 20 that lies at least 21 ticks ahead and so cannot be in the output
  // yet: after tick 40 it is (40 / 20 + 2) * 20 = 80.
  bool TicksGoOn() const { return player.WaitForOutput("tick " + std::to_string((LastTick() / 20 + 2) * 20)); }

  // Runs the handshake in protocol order: breakpoints go out after the initialized event and
  // before configurationDone. It returns the stopped event, so line must be one that the running
  // game still reaches.
  Json Attach(DapClient& c, int line) {
    Json init = c.Request("initialize", {{"adapterID", "bramblecrest"}});
    EXPECT_TRUE(init["success"]) << init;
    c.WaitEvent("initialized");
    EXPECT_TRUE(c.Request("attach")["success"]);
    Json bp = c.Request("setBreakpoints", {{"source", {{"path", Fixture("game/enemy.lua")}}},
                                           {"breakpoints", Json::array({{{"line", line}}})}});
    EXPECT_TRUE(bp["body"]["breakpoints"][0]["verified"]) << bp;
    EXPECT_TRUE(c.Request("configurationDone")["success"]);
    return c.WaitEvent("stopped");
  }
  Json Top(DapClient& c) { return c.Request("stackTrace", {{"threadId", 1}})["body"]["stackFrames"][0]; }
  // name -> value of the variables behind a reference.
  std::map<std::string, std::string> Variables(DapClient& c, int reference) {
    std::map<std::string, std::string> out;
    Json args = Json::object();
    args["variablesReference"] = reference;
    const Json r = c.Request("variables", args);
    for (const Json& v : r["body"]["variables"]) out[v["name"]] = v["value"];
    // An empty result counts as a failure, so ask only for scopes or tables that hold something.
    if (out.empty()) ADD_FAILURE() << r.dump();
    return out;
  }

  // Declared before player, whose arguments use it. Destruction runs in reverse, so player goes
  // before the folder object.
  TempDir dir;
  ChildProcess player;
  int port = 0;
};

TEST_F(DebuggerTest, BreakpointStackLocalsStepsAndTheGameRunsOnAfterTheClientLeaves) {
  ASSERT_GT(port, 0) << player.Output();
  ASSERT_TRUE(player.WaitForOutput("tick 20")) << "the game runs before anyone attaches";
  DapClient c(port);
  ASSERT_TRUE(c.connected());
  Json stopped = Attach(c, 7);
  EXPECT_EQ(stopped["body"]["reason"], "breakpoint");

  Json top = Top(c);
  EXPECT_EQ(top["line"], 7);
  EXPECT_EQ(top["name"], "Hit");
  EXPECT_EQ(top["source"]["path"], Fixture("game/enemy.lua")) << "the client's own path comes back";
  Json scopes = c.Request("scopes", {{"frameId", 0}})["body"]["scopes"];
  auto locals = Variables(c, scopes[0]["variablesReference"]);
  ASSERT_TRUE(locals.count("frame") && locals.count("damage")) << Json(locals).dump();
  // The frame depends on when the client attached, so the other values are worked out from it:
  // frame 24 gives damage 24 % 7 = 3 and base - damage = 97.
  const int frame = std::stoi(locals["frame"]);
  EXPECT_EQ(std::stoi(locals["damage"]), frame % 7);
  EXPECT_FALSE(locals.count("left")) << "not yet declared on the stopped line";
  auto upvalues = Variables(c, scopes[1]["variablesReference"]);
  EXPECT_EQ(upvalues["base"], "100");

  Json eval = c.Request("evaluate", {{"expression", "base - damage"}, {"frameId", 0}});
  EXPECT_EQ(eval["body"]["result"], std::to_string(100 - frame % 7));
  Json stats = c.Request("evaluate", {{"expression", "M.stats"}, {"frameId", 0}});
  ASSERT_GT(stats["body"]["variablesReference"], 0) << "a table opens";
  EXPECT_EQ(Variables(c, stats["body"]["variablesReference"])["name"], "\"slime\"");
  Json bad = c.Request("evaluate", {{"expression", "base +"}, {"frameId", 0}});
  EXPECT_FALSE(bad["success"]) << "a broken expression fails and does not stop the session";

  c.Request("next");
  // Attach already took the first stopped event out of the queue, so this one belongs to the step.
  c.WaitEvent("stopped");
  EXPECT_EQ(Top(c)["line"], 8) << "step over";
  c.Request("stepIn");
  c.WaitEvent("stopped");
  top = Top(c);
  EXPECT_EQ(top["name"], "Clamp") << "step in";
  EXPECT_EQ(top["line"], 13);
  c.Request("stepOut");
  c.WaitEvent("stopped");
  EXPECT_EQ(Top(c)["line"], 9) << "step out, back in Hit";

  // No breakpoints: continue runs freely; the client leaves; the game goes on.
  c.Request("setBreakpoints", {{"source", {{"path", Fixture("game/enemy.lua")}}}, {"breakpoints", Json::array()}});
  EXPECT_TRUE(c.Request("continue")["success"]);
  EXPECT_TRUE(TicksGoOn()) << "running after continue";
  c.Request("disconnect");
  c.Close();
  EXPECT_TRUE(TicksGoOn()) << "running after the client left";
}

TEST_F(DebuggerTest, AClientThatVanishesMidStepLeavesTheGameRunningAndANewOneCanAttach) {
  ASSERT_GT(port, 0) << player.Output();
  {
    // The client's destructor at the end of this scope closes the socket without a disconnect
    // request.
    DapClient c(port);
    ASSERT_TRUE(c.connected());
    Attach(c, 7);
    c.Send("next");  // and gone before the step ends
  }
  EXPECT_TRUE(TicksGoOn()) << player.Output();
  // Makes sure that the debugger has noticed the loss of the first client before the second one
  // connects.
  EXPECT_TRUE(player.WaitForOutput("the client left"));
  DapClient again(port);
  ASSERT_TRUE(again.connected());
  Json stopped = Attach(again, 13);
  EXPECT_EQ(Top(again)["name"], "Clamp");
  again.Request("disconnect");
}

}  // namespace
