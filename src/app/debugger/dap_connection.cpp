/*
 * Carries framed messages between one client and its caller, without a thread of its own. After
 * Listen the caller polls Accept, then calls Receive until it yields nothing; Send answers on the
 * same socket. Bytes gather in in_ until a whole frame is there, so a message may arrive in pieces
 * or several may arrive at once. A closed peer, a bad frame or a stalled write ends in Drop, after
 * which Accept can take the next client.
 */
#include "app/debugger/dap_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/log_utils.h"

namespace debugger {

DapConnection::~DapConnection() {
  Drop();
  if (listener_ >= 0) close(listener_);
}

bool DapConnection::Listen(int port, std::string& error) {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listener_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int yes = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // never reachable from other machines
  if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(listener_, 1) != 0) {
    // The text is built before close, which may change errno.
    error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
    close(listener_);
    listener_ = -1;
    return false;
  }
  // With port 0 the system picks the port, so the real one is read back from the socket.
  socklen_t len = sizeof addr;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  return true;
}

bool DapConnection::Accept() {
  if (client_ >= 0) return true;
  if (listener_ < 0) return false;
  const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return false;
  client_ = fd;
  in_.clear();
  return true;
}

void DapConnection::Drop() {
  if (client_ >= 0) close(client_);
  client_ = -1;
  in_.clear();
}

// False means the connection is finished; true means it is still usable, even if the wait brought
// no bytes.
bool DapConnection::ReadAvailable(int timeoutMs) {
  pollfd p{client_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buf[16384];
  while (true) {
    const ssize_t n = recv(client_, buf, sizeof buf, 0);
    if (n > 0) {
      in_.append(buf, static_cast<size_t>(n));
      // The limit covers header and body together, so it lies a little above maxMessageBytes.
      if (in_.size() > maxMessageBytes + 256) return false;
      continue;
    }
    if (n == 0) return false;  // closed
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

std::optional<std::string> DapConnection::Receive(int timeoutMs) {
  if (client_ < 0) return std::nullopt;
  auto take = [this]() -> std::optional<std::string> {
    const size_t end = in_.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    size_t length = 0;
    bool found = false;
    for (size_t at = 0; at < end;) {
      size_t eol = in_.find("\r\n", at);
      if (eol == std::string::npos || eol > end) eol = end;
      const std::string line = in_.substr(at, eol - at);
      if (line.rfind("Content-Length:", 0) == 0) {
        length = std::strtoul(line.c_str() + 15, nullptr, 10);
        found = true;
      }
      at = eol + 2;
    }
    if (!found || length > maxMessageBytes) {
      LogUtils::LogWarning("debugger: dropping the client: a frame without a usable Content-Length");
      Drop();
      return std::nullopt;
    }
    // For "Content-Length: 2" the blank line is found at 17, the body starts at 21 and 23 bytes
    // must be present. With fewer, in_ stays untouched and a later call completes the frame.
    if (in_.size() < end + 4 + length) return std::nullopt;
    std::string body = in_.substr(end + 4, length);
    in_.erase(0, end + 4 + length);
    return body;
  };
  // An earlier read may have left a whole message in in_, so that is tried before waiting for the
  // socket.
  if (auto m = take()) return m;
  if (client_ < 0) return std::nullopt;
  if (!ReadAvailable(timeoutMs)) {
    Drop();
    return std::nullopt;
  }
  return take();
}

void DapConnection::Send(const std::string& json) {
  if (client_ < 0) return;
  const std::string frame = "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
  size_t sent = 0;
  while (sent < frame.size()) {
    const ssize_t n = send(client_, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      pollfd p{client_, POLLOUT, 0};
      if (poll(&p, 1, 1000) > 0) continue;
    }
    // A frame cut off midway would misalign everything sent after it, so a peer that stays blocked
    // for a second is dropped rather than skipped.
    Drop();
    return;
  }
}

}  // namespace debugger
