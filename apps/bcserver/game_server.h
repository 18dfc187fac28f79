#pragma once
// The development server's transport: one TCP port that speaks the framed
// socket protocol and, for connections that open with an HTTP request line,
// the HTTP form (a PUT whose body is "d=" and the request text).
#include <asio.hpp>
#include <cstdint>
#include <string>

#include "bcserver/server_core.h"
#include "net/frame_reader.h"

namespace bcserver {

class GameServer {
 public:
  GameServer(asio::io_context& io, ServerCore& core, const std::string& bindAddress, uint16_t port,
             size_t maxFrameLength = FrameReader::kDefaultMaxFrame);
  uint16_t port() const { return port_; }
  // Stops accepting; open connections end with the I/O context.
  void Stop();

 private:
  void Accept();

  asio::io_context& io_;
  ServerCore& core_;
  asio::ip::tcp::acceptor acceptor_;
  size_t maxFrame_;
  uint16_t port_ = 0;
};

}  // namespace bcserver
