#pragma once
// Content servers on loopback for the downloader's tests and benchmarks:
// nginx serving a folder (Range requests included), and a small scripted
// server that can fail, cut a body half-way or serve wrong bytes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class NginxServer {
 public:
  // Serves `root` on a free loopback port; `workDir` holds its config and logs.
  NginxServer(const std::string& root, const std::string& workDir);
  ~NginxServer();
  bool running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

class FaultServer {
 public:
  struct Request {
    std::string path;
    int64_t rangeStart = -1;  // from "Range: bytes=N-"
  };
  struct Reply {
    int status = 200;
    std::string body;
    int64_t contentLength = -1;  // -1: the body's size
    std::string contentRange;
    int64_t cutAfter = -1;       // close the connection after this many body bytes
    bool endless = false;        // no length; the body again and again until the peer goes away
  };
  using Handler = std::function<Reply(const Request&)>;

  explicit FaultServer(Handler handler);
  ~FaultServer();
  int port() const { return port_; }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
  std::vector<Request> requests() const;

  // A correct reply for `content`, honouring the request's Range.
  static Reply Serve(const std::string& content, const Request& request);

 private:
  void Accept();
  void Answer(int fd);
  Handler handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<Request> requests_;  // guarded by lock_
  std::vector<std::thread> connections_;  // guarded by lock_
  std::thread acceptor_;
};

}  // namespace testsupport
