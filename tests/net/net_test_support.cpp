/*
 * Gives the network tests their helpers: bounded waiting, log capture, a bcserver child process
 * and a raw TCP peer. The server is started on a free port, which it prints on its first line of
 * output, while its log goes to a temporary file. The peer has one thread that accepts and one
 * more for each connection that reads. The newest connection is the current client, and its
 * descriptor is shared between threads through an atomic and closed only by its reader.
 */
#include "net_test_support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace nettest {

bool WaitFor(const std::function<bool()>& pred, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The predicate runs before the deadline is looked at, so a condition that already holds
  // succeeds whatever the time limit.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

LogCapture::LogCapture() {
  id_ = engine::platform_log::AddListener([this](engine::LogLevel, std::string_view text) {
    // Log lines may come from other threads than the one reading them.
    std::lock_guard<std::mutex> guard(lock_);
    lines_.emplace_back(text);
  });
}

LogCapture::~LogCapture() { engine::platform_log::RemoveListener(id_); }

bool LogCapture::Contains(const std::string& text) const { return Count(text) > 0; }

size_t LogCapture::Count(const std::string& text) const {
  std::lock_guard<std::mutex> guard(lock_);
  size_t n = 0;
  // Counts lines, not occurrences: a line that holds the text twice counts once.
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

std::vector<std::string> LogCapture::Lines() const {
  std::lock_guard<std::mutex> guard(lock_);
  return lines_;
}

BcServer::BcServer(std::vector<std::string> args) {
  char logTemplate[] = "/tmp/bcserver-log-XXXXXX";
  int logFd = mkstemp(logTemplate);
  // mkstemp has written the real name over the X's, so the copy must come after it.
  logPath_ = logTemplate;
  int out[2];
  if (pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, logFd, 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // Port 0 lets the system choose, so servers running side by side do not collide.
  std::vector<std::string> argv = {BCSERVER_PATH, "--port", "0"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // The pointers lead into the strings of argv, which must not change until the spawn is done.
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  if (posix_spawn(&pid_, BCSERVER_PATH, &actions, nullptr, cargv.data(), environ) != 0)
    throw std::runtime_error("cannot start bcserver");
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end still open, a server that dies early would not end the read below.
  close(out[1]);
  close(logFd);
  std::string line;
  char c;
  // Waits up to 10 seconds for each byte and stops at the first newline.
  pollfd pfd{out[0], POLLIN, 0};
  while (poll(&pfd, 1, 10000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  const std::string prefix = "bcserver listening on ";
  if (line.rfind(prefix, 0) != 0) throw std::runtime_error("bcserver did not start: " + line);
  port_ = std::stoi(line.substr(prefix.size()));
}

int BcServer::Stop() {
  // Makes a second call harmless: the destructor calls Stop again after a test has done so.
  if (pid_ < 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  // Collects the child, so no zombie is left; the result is the raw wait status.
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

BcServer::~BcServer() {
  Stop();
  unlink(logPath_.c_str());
}

std::string BcServer::Log() const {
  std::ifstream in(logPath_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

RawPeer::RawPeer() {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listenFd_, 8) != 0)
    throw std::runtime_error("raw peer cannot listen");
  // The address was bound with port 0, so the port really given has to be asked for.
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  thread_ = std::thread([this] { AcceptLoop(); });
}

RawPeer::~RawPeer() {
  // The order matters. Once the accepting thread is joined, readers_ no longer grows; closing the
  // client then wakes its reader from recv, so the joins can end.
  stop_.store(true);
  shutdown(listenFd_, SHUT_RDWR);
  thread_.join();
  CloseClient();
  for (auto& t : readers_) t.join();
  close(listenFd_);
}

void RawPeer::AcceptLoop() {
  while (!stop_.load()) {
    pollfd pfd{listenFd_, POLLIN, 0};
    // The 50 ms limit lets the loop notice stop_ even when nobody connects.
    if (poll(&pfd, 1, 50) <= 0) continue;
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    int old = clientFd_.exchange(fd);
    // Wakes the reader of the replaced connection, which then closes its descriptor.
    if (old >= 0) shutdown(old, SHUT_RDWR);
    connections_.fetch_add(1);
    readers_.emplace_back([this, fd] {
      uint8_t buf[4096];
      for (;;) {
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        std::lock_guard<std::mutex> guard(lock_);
        received_.insert(received_.end(), buf, buf + n);
      }
      // Forget the descriptor before closing it: its number may be reused at once.
      int mine = fd;
      // Clears the client only if it is still this one, so a newer connection is left in place.
      clientFd_.compare_exchange_strong(mine, -1);
      close(fd);
    });
  }
}

bool RawPeer::WaitForClient(double seconds) {
  return WaitFor([this] { return clientFd_.load() >= 0; }, seconds);
}

void RawPeer::Send(const Bytes& bytes) {
  int fd = clientFd_.load();
  size_t sent = 0;
  while (fd >= 0 && sent < bytes.size()) {
    // send may take only part of the bytes. MSG_NOSIGNAL turns a closed peer into an error instead
    // of a signal that ends the test program.
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
}

void RawPeer::CloseClient() {
  int fd = clientFd_.exchange(-1);
  if (fd >= 0) shutdown(fd, SHUT_RDWR);  // the reader thread closes it
}

Bytes RawPeer::Received() const {
  std::lock_guard<std::mutex> guard(lock_);
  return received_;
}

Bytes Frame(const Bytes& payload) {
  Bytes out;
  out.reserve(payload.size() + 4);
  // The length goes first, lowest byte first, and does not count its own 4 bytes: a payload of 258
  // bytes starts with 2, 1, 0, 0.
  uint32_t n = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace nettest
