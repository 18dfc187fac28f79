/*
 * Gives tests two HTTP servers on the loopback address: nginx as a child process serving a folder,
 * and FaultServer, which runs inside the test and sends whatever a handler decides. FaultServer
 * has one thread accepting connections and starts another for each, which reads one request,
 * records it, asks the handler for a reply, sends it and closes. The mutex lock_ guards the
 * recorded requests and the list of threads, while stop_ ends the accept loop and endless bodies.
 * Both let the kernel choose the port, so test runs can share a machine.
 */
#include "assets/support/http_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

// POSIX leaves it to the program to declare this variable; it hands the test's environment on to
// nginx.
extern char** environ;

namespace testsupport {

namespace {

// Binding to port 0 makes the kernel pick a free port, which getsockname reads back. The port is
// released again on return, so another process may grab it first; the nginx constructor therefore
// makes several attempts.
int FreePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool Accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// One send may take only part of the data: if 60 of 100 bytes go out, the loop continues with the
// other 40. MSG_NOSIGNAL turns a connection closed by the client into a false return instead of a
// signal that would kill the test.
bool SendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

}  // namespace

NginxServer::NginxServer(const std::string& root, const std::string& workDir) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(workDir) / "tmp");
  // pid_ is set only once the port accepts a connection, so it doubles as the success flag. Each
  // attempt takes a new port and writes the configuration anew.
  for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
    port_ = FreePort();
    std::string conf = workDir + "/nginx.conf";
    std::ofstream out(conf, std::ios::trunc);
    // As root the workers would drop to an account that cannot read our temporary folders.
    if (::geteuid() == 0) out << "user root;\n";
    out << "worker_processes 1;\nerror_log " << workDir << "/error.log;\npid " << workDir << "/nginx.pid;\n"
        << "events { worker_connections 512; }\n"
        << "http {\n  access_log off;\n  sendfile on;\n"
        << "  client_body_temp_path " << workDir << "/tmp;\n  proxy_temp_path " << workDir << "/tmp;\n"
        << "  fastcgi_temp_path " << workDir << "/tmp;\n  uwsgi_temp_path " << workDir << "/tmp;\n"
        << "  scgi_temp_path " << workDir << "/tmp;\n"
        << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root << ";\n  }\n}\n";
    out.close();
    // "daemon off;" keeps nginx in the foreground, so the spawned pid stays the master process
    // that the destructor has to signal and wait for.
    const char* argv[] = {"nginx", "-p", workDir.c_str(), "-c", conf.c_str(), "-g", "daemon off;", nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "nginx", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      if (Accepts(port_)) {
        pid_ = pid;
        break;
      }
      int status;
      if (::waitpid(pid, &status, WNOHANG) == pid) break;  // port taken meanwhile: try another
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ <= 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }
}

NginxServer::~NginxServer() {
  // Without a running server there is nothing to stop, and kill with 0 or -1 would signal whole
  // groups of processes instead of one.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

FaultServer::FaultServer(Handler handler) : handler_(std::move(handler)) {
  listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listen_, 64);
  socklen_t len = sizeof a;
  ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Started last, since Accept uses listen_. The socket is already listening, so a client can
  // connect as soon as the constructor returns.
  acceptor_ = std::thread([this] { Accept(); });
}

// The acceptor is joined first, so no connection can be added afterwards. The threads are then
// moved out of the list and joined without the lock, because Answer takes it to record a request
// and would otherwise wait forever.
FaultServer::~FaultServer() {
  stop_ = true;
  acceptor_.join();
  ::close(listen_);
  std::vector<std::thread> connections;
  {
    std::lock_guard<std::mutex> g(lock_);
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
}

std::vector<FaultServer::Request> FaultServer::requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

void FaultServer::Accept() {
  while (!stop_) {
    pollfd p{listen_, POLLIN, 0};
    // The 50 ms timeout lets the loop look at stop_ regularly even when nobody connects.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard<std::mutex> g(lock_);
    connections_.emplace_back([this, fd] { Answer(fd); });
  }
}

void FaultServer::Answer(int fd) {
  std::string head;
  char buf[4096];
  // The head may arrive in pieces, so reading goes on until the blank line. A client that leaves
  // earlier is not recorded as a request.
  while (head.find("\r\n\r\n") == std::string::npos) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      ::close(fd);
      return;
    }
    head.append(buf, static_cast<size_t>(n));
  }
  Request request;
  size_t sp1 = head.find(' '), sp2 = head.find(' ', sp1 + 1);
  // Drops the leading slash: in "GET /f.content HTTP/1.1" the spaces are at 3 and 14, so 9
  // characters from position 5 give "f.content".
  request.path = head.substr(sp1 + 2, sp2 - sp1 - 2);
  // The searched text is 13 characters long, and stoll stops at the dash, so "bytes=1000-" yields
  // 1000.
  if (size_t r = head.find("Range: bytes="); r != std::string::npos) request.rangeStart = std::stoll(head.substr(r + 13));
  {
    std::lock_guard<std::mutex> g(lock_);
    requests_.push_back(request);
  }
  // Called without the lock, so handlers may sleep and overlap, which the test of parallel
  // transfers relies on.
  Reply reply = handler_(request);
  // Taken from the full body even when cutAfter shortens what is sent, so the client can tell that
  // the transfer broke off.
  int64_t length = reply.contentLength >= 0 ? reply.contentLength : static_cast<int64_t>(reply.body.size());
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + (reply.status < 400 ? " OK" : " Error") + "\r\n";
  if (!reply.endless) out += "Content-Length: " + std::to_string(length) + "\r\n";
  out += "Connection: close\r\n";
  if (!reply.contentRange.empty()) out += "Content-Range: " + reply.contentRange + "\r\n";
  out += "\r\n";
  SendAll(fd, out.data(), out.size());
  size_t send = reply.cutAfter >= 0 ? std::min<size_t>(reply.body.size(), static_cast<size_t>(reply.cutAfter)) : reply.body.size();
  bool open = SendAll(fd, reply.body.data(), send);
  while (reply.endless && open && !reply.body.empty() && !stop_) open = SendAll(fd, reply.body.data(), reply.body.size());
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

FaultServer::Reply FaultServer::Serve(const std::string& content, const Request& request) {
  Reply r;
  // An offset of 0 or -1 gets the whole content. For 51200 bytes and a start of 1000, the reply
  // holds 50200 bytes and the range "bytes 1000-51199/51200".
  if (request.rangeStart > 0) {
    auto start = static_cast<size_t>(request.rangeStart);
    // A start equal to the size leaves nothing to send, so it is refused like one beyond the end.
    if (start >= content.size()) return Reply{416, "", 0, "bytes */" + std::to_string(content.size()), -1};
    r.status = 206;
    r.body = content.substr(start);
    r.contentRange = "bytes " + std::to_string(start) + "-" + std::to_string(content.size() - 1) + "/" + std::to_string(content.size());
  } else {
    r.body = content;
  }
  return r;
}

}  // namespace testsupport
