/*
 * Runs a loopback TCP server on its own thread and gives each client it accepts the one abuse
 * chosen at construction. The socket is bound and listening before the thread starts, so the port
 * is known once the constructor returns. The thread stays with a client until its abuse ends, then
 * closes it and polls for the next. Waits are cut into steps of 50 ms so that the loops notice the
 * stop flag set by the destructor, which then joins the thread.
 */
#include "hostile_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "bcserver/response_writer.h"
#include "net/zlib_gzip.h"

namespace hostile {
namespace {

// The prefix is little-endian and counts the payload without itself: 300 bytes give 2c 01 00 00.
Bytes Framed(const Bytes& payload) {
  Bytes out(4);
  uint32_t n = uint32_t(payload.size());
  for (int i = 0; i < 4; ++i) out[i] = uint8_t(n >> (8 * i));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

Bytes Package(int32_t actionId, size_t bodyBytes) {
  bcserver::ResponseWriter body;
  body.WriteRaw(Bytes(bodyBytes, 0x5a));
  return body.Package(0, 7, "", actionId, "2026-01-01 00:00:00");
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace

// Gzip members placed end to end form a valid stream, so one compressed MiB is repeated and the
// inflated whole is never held here.
Bytes GzipBomb(size_t members) {
  Bytes zeros(1 << 20, 0);
  Bytes one = net_gzip::Gzip(zeros.data(), zeros.size()), out;
  for (size_t i = 0; i < members; ++i) out.insert(out.end(), one.begin(), one.end());
  return out;
}

HostilePeer::HostilePeer(hostile::Abuse abuse) : abuse_(abuse) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0, which makes the kernel pick a free one; getsockname below reads it back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listenFd_, 16);
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because Serve uses the listening socket at once.
  thread_ = std::thread([this] { Serve(); });
}

HostilePeer::~HostilePeer() {
  // Set before the shutdown so that a woken loop sees it. The descriptor is closed after the join,
  // since the thread may still be polling it.
  stop_ = true;
  ::shutdown(listenFd_, SHUT_RDWR);
  thread_.join();
  ::close(listenFd_);
}

void HostilePeer::Serve() {
  while (!stop_) {
    pollfd pfd{listenFd_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the check of stop_.
    if (::poll(&pfd, 1, 50) <= 0) continue;
    // Non-blocking, so a client that stops reading cannot hold the thread inside send.
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) continue;
    ++connections_;
    Misbehave(fd);
    ::close(fd);
  }
}

bool HostilePeer::WriteAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (stop_) return false;
    // MSG_NOSIGNAL turns a closed client into an error return; SIGPIPE would end the whole test
    // process.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, 50);
    } else {
      return false;
    }
  }
  return true;
}

void HostilePeer::Misbehave(int fd) {
  // Reads whatever the client sends (its requests and heartbeats) and ignores it.
  auto drain = [fd] {
    uint8_t sink[4096];
    while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
    }
  };
  // Draining keeps the client's own sends from filling the socket while it gets no answer.
  auto holdOpen = [&] {
    while (!stop_) {
      drain();
      pollfd pfd{fd, POLLIN, 0};
      if (::poll(&pfd, 1, 50) > 0 && (pfd.revents & (POLLHUP | POLLERR))) return;
    }
  };
  auto waitForRequestHead = [&] {
    std::string head;
    // Searches all that has arrived, as the blank line may be split between two reads.
    while (!stop_ && head.find("\r\n\r\n") == std::string::npos) {
      char buf[4096];
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n > 0) head.append(buf, size_t(n));
      else if (n == 0) return false;
      else {
        pollfd pfd{fd, POLLIN, 0};
        ::poll(&pfd, 1, 50);
      }
    }
    return !stop_;
  };
  switch (abuse_) {
    case Abuse::FloodPackages: {
      Bytes burst;
      Bytes frame = Framed(Package(7400, 64));
      for (int i = 0; i < 2000; ++i) burst.insert(burst.end(), frame.begin(), frame.end());
      while (WriteAll(fd, burst)) drain();
      break;
    }
    case Abuse::HalfFrame: {
      Bytes frame = Framed(Package(7400, 64));
      // Four length bytes and six of the payload; the prefix still announces the full length.
      frame.resize(10);
      if (WriteAll(fd, frame)) holdOpen();
      break;
    }
    case Abuse::Silent:
      holdOpen();
      break;
    case Abuse::GzipBomb: {
      Bytes bomb = GzipBomb(1024);  // 1 GiB inflated
      if (WriteAll(fd, Framed(bomb))) holdOpen();
      break;
    }
    case Abuse::HttpEndless: {
      if (!waitForRequestHead()) break;
      // With no Content-Length and no chunking, the body lasts until the connection closes.
      if (!WriteAll(fd, Text("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n"))) break;
      Bytes chunk(1 << 16, 0x41);
      while (WriteAll(fd, chunk)) {
      }
      break;
    }
    case Abuse::HttpGzipBomb: {
      if (!waitForRequestHead()) break;
      // Content-Length is the true compressed size, so the answer is excessive only once inflated.
      Bytes bomb = GzipBomb(1024);
      std::string head = "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                         std::to_string(bomb.size()) + "\r\nConnection: close\r\n\r\n";
      if (WriteAll(fd, Text(head)) && WriteAll(fd, bomb)) holdOpen();
      break;
    }
  }
}

}  // namespace hostile
