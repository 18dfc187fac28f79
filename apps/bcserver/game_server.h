#pragma once
// The development server's transport: one TCP port that speaks the framed
// socket protocol and, for connections that open with an HTTP request line,
// the HTTP form (a PUT whose body is "d=" and the request text).
#include <asio.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "bcserver/server_core.h"
#include "net/frame_reader.h"

namespace bcserver {

// What one client may cost the server; every field is an option of bcserver.
struct ConnectionLimits {
  size_t maxFrame = size_t(1) << 20;           // largest request frame or HTTP body
  size_t maxConnections = 128;                 // open at once; more are closed at once
  size_t maxOutputBytes = size_t(1) << 20;     // replies waiting for a client that does not read
  int partialTimeoutMs = 10000;                // a request begun and not completed
  int idleTimeoutMs = 120000;                  // nothing received
  int acceptBackoffMs = 100;                   // pause after running out of descriptors
};

class GameServer {
 public:
  GameServer(asio::io_context& io, ServerCore& core, const std::string& bindAddress, uint16_t port,
             ConnectionLimits limits = {});
  uint16_t port() const { return port_; }
  // Stops accepting; open connections end with the I/O context.
  void Stop();

 private:
  void Accept();

  asio::io_context& io_;
  ServerCore& core_;
  asio::ip::tcp::acceptor acceptor_;
  asio::steady_timer backoff_;
  ConnectionLimits limits_;
  std::shared_ptr<size_t> open_ = std::make_shared<size_t>(0);  // connections alive; sessions count themselves
  uint16_t port_ = 0;
};

}  // namespace bcserver
