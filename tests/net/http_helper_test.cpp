/*
 * Runs the HTTP helper against a raw socket peer on the loopback that records the request bytes
 * and sends back a canned response. The peer never answers by itself, so each test starts the
 * request on another thread or asynchronously and then plays the server through
 * AnswerWhenComplete. A failed connection is provoked with a port whose listener has just gone.
 */
#include "net/http_helper.h"

#include <gtest/gtest.h>

#include <future>

#include "net_test_support.h"

namespace {

using nettest::RawPeer;
using nettest::WaitFor;

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Answers the one request the peer receives with a fixed HTTP response.
void AnswerWhenComplete(RawPeer& peer, const std::string& body, const std::string& answer) {
  // The whole request has to be in before the answer and the close go out. For a 7-byte body that
  // means 7 bytes past the 4-byte blank line.
  ASSERT_TRUE(WaitFor([&] {
    std::string got = Text(peer.Received());
    size_t end = got.find("\r\n\r\n");
    return end != std::string::npos && got.size() >= end + 4 + body.size();
  }));
  peer.Send(nettest::ToBytes(answer));
  peer.CloseClient();
}

TEST(HttpHelper, PostJsonReturnsTheTrimmedAnswer) {
  RawPeer peer;
  std::string url = "http://" + peer.address() + "/api";
  // The call blocks until the answer arrives, and this thread has to send that answer.
  auto result = std::async(std::launch::async, [&] { return HttpHelper::PostJsonToUrl(url, R"({"a":1})"); });
  AnswerWhenComplete(peer, R"({"a":1})", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n ok \n");
  EXPECT_EQ(result.get(), "ok");
  std::string request = Text(peer.Received());
  EXPECT_EQ(request.rfind("POST /api HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_NE(request.find("Content-Type: application/json\r\n"), std::string::npos);
  EXPECT_NE(request.find("Connection: close\r\n"), std::string::npos);
  EXPECT_NE(request.find("\r\n\r\n{\"a\":1}"), std::string::npos);
}

TEST(HttpHelper, UnreachableHostsGiveNoneAndOneWarning) {
  int port;
  {
    // Leaving the block closes the listener, so connecting to its port is refused.
    RawPeer gone;
    port = gone.port();
  }
  std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  nettest::LogCapture log;
  EXPECT_FALSE(HttpHelper::GetFromUrl(url));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_FALSE(HttpHelper::PostDataToUrl(url, "a=1"));

  // Atomic because the callback may run on another thread while this one polls.
  std::atomic<int> calls{0};
  std::atomic<bool> success{true};
  HttpHelper::PostAsync(url, "x", "text/plain", [&](bool ok, const std::string&) {
    success.store(ok);
    calls.fetch_add(1);
  });
  ASSERT_TRUE(WaitFor([&] { return calls.load() > 0; }));
  // Leaves time for a wrong second callback to show up before the count is checked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(calls.load(), 1);
  EXPECT_FALSE(success.load());
}

TEST(HttpHelper, PostAsyncDeliversTheAnswer) {
  RawPeer peer;
  std::promise<std::pair<bool, std::string>> done;
  HttpHelper::PostAsync("http://" + peer.address() + "/", "form=1", "application/x-www-form-urlencoded",
                        [&](bool ok, const std::string& text) { done.set_value({ok, text}); });
  AnswerWhenComplete(peer, "form=1", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
  auto [ok, text] = done.get_future().get();
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, "hello");
}

}  // namespace
