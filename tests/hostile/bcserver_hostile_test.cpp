// bcserver against clients that misbehave: it survives running out of
// descriptors, stops reading from a client that does not read, closes
// half-sent requests and idle connections, keeps to its connection limit and
// refuses options it cannot use. A well-behaved client is answered throughout.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <cstdlib>
#include <string>
#include <vector>

#include "integration/child_process.h"
#include "net/head_formater.h"
#include "net/net_writer.h"
#include "net_test_support.h"
#include "player_run.h"

namespace {

using Clock = std::chrono::steady_clock;

int Connect(int port, bool nonBlocking = false) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    ::close(fd);
    return -1;
  }
  return fd;
}

Bytes Heartbeat() {
  NetWriter writer;
  writer.IsSocket = true;
  return DefaultHeadFormater().BuildHearbeatPackage(writer);
}

// Reads until `want` bytes arrived or `ms` passed; the bytes read.
size_t ReadFor(int fd, size_t want, int ms) {
  size_t got = 0;
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  uint8_t buf[4096];
  while (got < want && Clock::now() < end) {
    pollfd pfd{fd, POLLIN, 0};
    int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    if (::poll(&pfd, 1, std::max(left, 1)) <= 0) continue;
    ssize_t n = ::recv(fd, buf, std::min(sizeof buf, want - got), 0);
    if (n <= 0) break;
    got += size_t(n);
  }
  return got;
}

// A well-behaved client: connects, sends a heartbeat and has the answer's
// frame header within a second.
bool Answered(int port) {
  int fd = Connect(port);
  if (fd < 0) return false;
  Bytes hb = Heartbeat();
  bool ok = ::send(fd, hb.data(), hb.size(), MSG_NOSIGNAL) == ssize_t(hb.size()) && ReadFor(fd, 4, 1000) == 4;
  ::close(fd);
  return ok;
}

// The server closes `fd` within `ms`: a read ends with 0 or an error.
bool ClosedByServer(int fd, int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  uint8_t buf[4096];
  while (Clock::now() < end) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 20) <= 0) continue;
    if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) <= 0) return true;
  }
  return false;
}

// While it lives, children started get the sanitizer options of a measured child.
class MeasuredChildren {
 public:
  MeasuredChildren() : previous_(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") {
    ::setenv("ASAN_OPTIONS", hostile::MeasuredChildAsanOptions().c_str(), 1);
  }
  ~MeasuredChildren() { ::setenv("ASAN_OPTIONS", previous_.c_str(), 1); }

 private:
  std::string previous_;
};

TEST(BcServerHostile, RunningOutOfDescriptorsPausesAcceptingAndRecovers) {
  rlimit saved{};
  ::getrlimit(RLIMIT_NOFILE, &saved);
  rlimit tight = saved;
  tight.rlim_cur = 48;  // inherited by the server only: restored at once
  ::setrlimit(RLIMIT_NOFILE, &tight);
  nettest::BcServer server;
  ::setrlimit(RLIMIT_NOFILE, &saved);

  std::vector<int> clients;
  for (int i = 0; i < 120; ++i)
    if (int fd = Connect(server.port()); fd >= 0) clients.push_back(fd);
  EXPECT_TRUE(nettest::WaitFor([&] { return server.Log().find("accept failed") != std::string::npos; }, 10))
      << server.Log();
  for (int fd : clients) ::close(fd);
  // Once descriptors are free again, new connections are accepted.
  EXPECT_TRUE(nettest::WaitFor([&] { return Answered(server.port()); }, 10)) << server.Log();
  EXPECT_NE(server.Log().find("pausing"), std::string::npos);
}

TEST(BcServerHostile, AClientThatDoesNotReadIsNoLongerReadFrom) {
  std::optional<MeasuredChildren> measured(std::in_place);
  nettest::BcServer server({"--max-output", "65536"});
  measured.reset();
  long idleKb = hostile::RssKb(server.pid());
  int fd = Connect(server.port(), true);
  ASSERT_GE(fd, 0);
  Bytes burst;
  Bytes hb = Heartbeat();
  for (int i = 0; i < 256; ++i) burst.insert(burst.end(), hb.begin(), hb.end());
  // Requests go out until the server stops reading: then nothing more leaves for a while.
  size_t sent = 0;
  auto lastProgress = Clock::now(), end = Clock::now() + std::chrono::seconds(10);
  bool heldBack = false;
  while (!heldBack && Clock::now() < end) {
    ssize_t n = ::send(fd, burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += size_t(n);
      lastProgress = Clock::now();
      continue;
    }
    pollfd pfd{fd, POLLOUT, 0};
    ::poll(&pfd, 1, 50);
    heldBack = Clock::now() - lastProgress > std::chrono::milliseconds(500);
  }
  EXPECT_TRUE(heldBack) << sent << " bytes of requests were taken without a reply being read";
  EXPECT_TRUE(Answered(server.port()));
  EXPECT_LT(hostile::RssKb(server.pid()) - idleKb, 64 * 1024) << "kB grown";
  EXPECT_LT(hostile::RssKb(server.pid()), 256 * 1024) << "kB resident";
  ::close(fd);
}

struct Stall {
  const char* name;
  Bytes bytes;  // what the client sends before it goes quiet
};

TEST(BcServerHostile, HalfSentRequestsAndIdleConnectionsAreClosed) {
  nettest::BcServer server({"--partial-timeout", "300", "--idle-timeout", "600"});
  const Stall stalls[] = {
      {"half frame", {0x40, 0x42, 0x0f, 0x00, 'x', 'y'}},
      {"half HTTP head", nettest::ToBytes("PUT / HTTP/1.1\r\nContent-Len")},
      {"half HTTP body", nettest::ToBytes("PUT / HTTP/1.1\r\nContent-Length: 100\r\n\r\nd=")},
      {"three bytes, not yet a kind", {0x10, 0x00, 0x00}},
      {"nothing at all", {}},
  };
  std::vector<int> fds;
  for (const Stall& s : stalls) {
    int fd = Connect(server.port());
    ASSERT_GE(fd, 0);
    if (!s.bytes.empty()) ASSERT_EQ(::send(fd, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL), ssize_t(s.bytes.size()));
    fds.push_back(fd);
  }
  EXPECT_TRUE(Answered(server.port()));
  for (size_t i = 0; i < fds.size(); ++i) {
    EXPECT_TRUE(ClosedByServer(fds[i], 5000)) << stalls[i].name;
    ::close(fds[i]);
  }
  EXPECT_NE(server.Log().find("request incomplete"), std::string::npos) << server.Log();
  EXPECT_NE(server.Log().find("idle for"), std::string::npos) << server.Log();
}

// Sixty clients each start a 16 MiB frame and send 6 MiB of it: the server
// keeps neither (its frames are bounded far lower) and answers all along.
TEST(BcServerHostile, ManyHalfSentLargeFramesStayBounded) {
  std::optional<MeasuredChildren> measured(std::in_place);
  nettest::BcServer server({"--partial-timeout", "60000"});
  measured.reset();
  Bytes part(6 << 20, 'x');
  const uint32_t declared = (16u << 20) - 1;
  for (int i = 0; i < 4; ++i) part[i] = uint8_t(declared >> (8 * i));
  std::vector<int> fds;
  for (int i = 0; i < 60; ++i) {
    int fd = Connect(server.port());
    ASSERT_GE(fd, 0);
    // Until all is sent or the server has closed the connection.
    for (size_t done = 0; done < part.size();) {
      ssize_t n = ::send(fd, part.data() + done, part.size() - done, MSG_NOSIGNAL);
      if (n <= 0) break;
      done += size_t(n);
    }
    fds.push_back(fd);
  }
  EXPECT_TRUE(Answered(server.port()));
  EXPECT_LT(hostile::RssKb(server.pid()), 256 * 1024) << "kB resident";
  for (int fd : fds) ::close(fd);
}

TEST(BcServerHostile, ConnectionsPastTheLimitAreClosedAtOnce) {
  nettest::BcServer server({"--max-connections", "3"});
  std::vector<int> held;
  Bytes hb = Heartbeat();
  for (int i = 0; i < 3; ++i) {
    int fd = Connect(server.port());
    ASSERT_EQ(::send(fd, hb.data(), hb.size(), MSG_NOSIGNAL), ssize_t(hb.size()));
    ASSERT_EQ(ReadFor(fd, 4, 2000), 4u) << "connection " << i;
    held.push_back(fd);
  }
  int extra = Connect(server.port());
  EXPECT_TRUE(ClosedByServer(extra, 2000));
  ::close(extra);
  EXPECT_NE(server.Log().find("the limit; refusing one"), std::string::npos);
  ::close(held.back());
  held.pop_back();
  EXPECT_TRUE(nettest::WaitFor([&] { return Answered(server.port()); }, 5));
  for (int fd : held) ::close(fd);
}

TEST(BcServerOptions, EveryNumberIsCheckedAndTheOptionNamed) {
  const std::vector<std::vector<std::string>> bad = {
      {"--max-frame", "abc"},       {"--max-frame", "-1"},        {"--max-frame", "0"},
      {"--max-frame", "12k"},       {"--port", "70000"},          {"--port", ""},
      {"--max-connections", "0"},   {"--max-output", "1e6"},      {"--partial-timeout", "-5"},
      {"--idle-timeout", "soon"},   {"--bind", "nowhere.invalid"}, {"--max-frame", "99999999999999999999"},
  };
  for (const auto& args : bad) {
    testing_support::TempDir dir;
    std::vector<std::string> argv = {"--port", "0"};
    argv.insert(argv.end(), args.begin(), args.end());
    testing_support::ChildProcess child(BCSERVER_PATH, argv, dir / "out.txt");
    EXPECT_EQ(child.Wait(), 2) << args[0] << " " << args[1];
    EXPECT_NE(child.Output().find(args[0]), std::string::npos) << child.Output();
  }
}

}  // namespace
