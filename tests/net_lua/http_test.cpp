// HttpHelper from scripts: blocking calls give the answer or nil, and the
// asynchronous post calls back on the main thread, in a frame.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "net_lua_fixture.h"
#include "net_test_support.h"

namespace {

using netluatest::NetLuaTest;
using nettest::RawPeer;

// Copies the bytes one for one, so zero bytes and partial requests survive and `find` can search
// them.
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Answers the peer's one request once its body has arrived.
void Answer(RawPeer& peer, const std::string& body, const std::string& reply) {
  // A request may arrive in pieces, so the wait is for the blank line ending the headers plus the
  // whole body: for "a=1" that is `end` + 4 + 3 bytes. A failed ASSERT leaves this helper alone,
  // with no reply sent; the calling test goes on.
  ASSERT_TRUE(nettest::WaitFor([&] {
    std::string got = Text(peer.Received());
    size_t end = got.find("\r\n\r\n");
    return end != std::string::npos && got.size() >= end + 4 + body.size();
  }));
  // Content-Length counts the reply's bytes before any trimming: " fine \n" is sent as 7.
  peer.Send(nettest::ToBytes("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(reply.size()) +
                             "\r\nConnection: close\r\n\r\n" + reply));
  peer.CloseClient();
}

class HttpTest : public NetLuaTest {
 protected:
  void SetUrl(const RawPeer& peer) {
    std::string url = "http://" + peer.address() + "/api";
    lua_pushlstring(state_.L(), url.data(), url.size());
    lua_setglobal(state_.L(), "url");
  }
};

TEST_F(HttpTest, BlockingPostGivesTheTrimmedAnswer) {
  RawPeer peer;
  SetUrl(peer);
  // The script's post blocks this thread, so the peer must answer from another. `launch::async`
  // matters: a deferred task would not start before `get()`, which comes after the post.
  auto answering = std::async(std::launch::async, [&] { Answer(peer, "a=1", " fine \n"); });
  Run("answer = HttpHelper.PostDataToUrl(url, 'a=1')");
  answering.get();
  EXPECT_EQ(Eval("answer"), "fine");
}

TEST_F(HttpTest, AsyncPostCallsBackInAFrame) {
  RawPeer peer;
  SetUrl(peer);
  Run(R"(
    HttpHelper.PostAsync(url, '{"q":1}', 'application/json', HttpHelper.HttpRequestCallback(function(ok, text)
      calls = (calls or 0) + 1
      result = tostring(ok) .. ':' .. text
    end))
  )");
  // PostAsync has already returned, so the reply can be sent from the test's own thread.
  Answer(peer, R"({"q":1})", "pong");
  EXPECT_EQ(Eval("calls"), "nil");  // nothing runs outside a frame
  ASSERT_TRUE(nettest::WaitFor([&] {
    player_.Step(1);
    return Eval("calls") != "nil";
  }));
  // Three more frames after the first callback would show a second one as "2".
  player_.Step(3);
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_EQ(Eval("result"), "true:pong");
}

TEST_F(HttpTest, UnreachableHostsGiveNilOrAFailedCallback) {
  int port;
  {
    // The peer ends with this block; its port number is kept so that the requests below go where
    // it no longer listens.
    RawPeer gone;
    port = gone.port();
  }
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  lua_pushstring(state_.L(), url.c_str());
  lua_setglobal(state_.L(), "url");
  Run(R"(
    assert(HttpHelper.GetFromUrl(url) == nil and HttpHelper.PostJsonToUrl(url, "{}") == nil)
    HttpHelper.PostAsync(url, "x", "text/plain", function(ok, text) failed = not ok and #text > 0 end)
  )");
  // The callback stores false, not nil, when its check fails, so the wait ends either way and the
  // final EXPECT tells the two apart.
  ASSERT_TRUE(nettest::WaitFor([&] {
    player_.Step(1);
    return Eval("failed") != "nil";
  }));
  EXPECT_EQ(Eval("failed"), "true");
}

}  // namespace
