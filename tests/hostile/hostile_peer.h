#pragma once
// A peer that misbehaves on purpose, on a loopback port: it accepts one
// connection at a time and answers it with one of the abuses below until the
// peer is destroyed.
#include <atomic>
#include <string>
#include <thread>

#include "net/net_types.h"

namespace hostile {

enum class Abuse {
  FloodPackages,  // valid small packages as fast as the socket takes them
  HalfFrame,      // a frame's length and first bytes, then nothing
  Silent,         // accepts and then sends nothing at all
  GzipBomb,       // one frame whose gzip payload inflates far past any limit
  HttpEndless,    // an HTTP answer whose body never ends
  HttpGzipBomb,   // an HTTP answer marked gzip that inflates to gigabytes
};

class HostilePeer {
 public:
  explicit HostilePeer(Abuse abuse);
  ~HostilePeer();
  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_.load(); }

 private:
  void Serve();
  void Misbehave(int fd);
  // Writes all of `bytes` unless the peer stops or the other side goes; false then.
  bool WriteAll(int fd, const Bytes& bytes);

  hostile::Abuse abuse_;
  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// `members` gzip members of 1 MiB of zeros each: about 1 KiB on the wire per MiB inflated.
Bytes GzipBomb(size_t members);

}  // namespace hostile
