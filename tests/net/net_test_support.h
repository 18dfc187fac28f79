#pragma once
// Shared pieces of the network tests: the real bcserver on loopback, a raw
// TCP peer for byte-exact framing, a log capture and a bounded wait.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "net/net_types.h"

namespace nettest {

// Polls `pred` until it holds or `seconds` pass; the deadline only bounds a hang.
bool WaitFor(const std::function<bool()>& pred, double seconds = 10);

// Every log line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  bool Contains(const std::string& text) const;
  size_t Count(const std::string& text) const;
  std::vector<std::string> Lines() const;

 private:
  int id_;
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
};

// The bcserver executable, started on a free loopback port and stopped with SIGTERM.
class BcServer {
 public:
  explicit BcServer(std::vector<std::string> args = {});
  ~BcServer();
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string httpUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  // Sends SIGTERM and returns the exit status.
  int Stop();
  // The server's log so far (its stderr).
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string logPath_;
};

// A loopback listener that accepts connections and lets the test write exact
// bytes to the latest one and read what it received.
class RawPeer {
 public:
  RawPeer();
  ~RawPeer();
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool WaitForClient(double seconds = 10);
  int connections() const { return connections_.load(); }
  void Send(const Bytes& bytes);
  // Closes the current connection from this side.
  void CloseClient();
  Bytes Received() const;

 private:
  void AcceptLoop();
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<int> clientFd_{-1};
  std::atomic<int> connections_{0};
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  Bytes received_;
  std::thread thread_;
  std::vector<std::thread> readers_;
};

// A framed payload: 4-byte little-endian length, then the bytes.
Bytes Frame(const Bytes& payload);
Bytes ToBytes(const std::string& s);

}  // namespace nettest
