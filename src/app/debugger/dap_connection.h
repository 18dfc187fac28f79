#pragma once
// One Debug Adapter Protocol peer over TCP on the loopback interface:
// "Content-Length: N" framed JSON messages. Everything runs on the main
// thread: the listener and the connection are non-blocking sockets that the
// debugger polls each frame, and waits on while the scripts are stopped.
#include <optional>
#include <string>

namespace debugger {

class DapConnection {
 public:
  // Largest message accepted from a client (a setting, default 1 MiB).
  static inline size_t maxMessageBytes = 1u << 20;

  DapConnection() = default;
  DapConnection(const DapConnection&) = delete;
  DapConnection& operator=(const DapConnection&) = delete;
  ~DapConnection();

  // Listens on 127.0.0.1:port (0 picks a free port). False and `error` set on failure.
  bool Listen(int port, std::string& error);
  int port() const { return port_; }
  bool connected() const { return client_ >= 0; }

  // Accepts a waiting client when none is connected; true when one is.
  bool Accept();
  // The next whole message, waiting up to `timeoutMs` for bytes (0: only
  // what has arrived). Nullopt when none; the client is dropped when it
  // closes, sends a malformed frame or one larger than maxMessageBytes.
  std::optional<std::string> Receive(int timeoutMs);
  void Send(const std::string& json);
  void Drop();

 private:
  bool ReadAvailable(int timeoutMs);
  int listener_ = -1;
  int client_ = -1;
  int port_ = 0;
  std::string in_;
};

}  // namespace debugger
