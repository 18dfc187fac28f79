/*
 * Accepts TCP connections and runs each as a Session that turns incoming bytes into requests for
 * the shared ServerCore and queues the replies. The first four bytes settle whether a connection
 * speaks frames or HTTP. Reading, writing and a watchdog timer run as separate chains of callbacks
 * that share the session's state without locks, so the I/O context must run on one thread.
 * Sessions and acceptor share a count of open connections.
 */
#include "bcserver/game_server.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <optional>
#include <cstring>
#include <deque>
#include <memory>

#include "bcserver/http_head.h"
#include "util/log_utils.h"

namespace bcserver {
namespace {

using asio::ip::tcp;

void LogRequest(const char* transport, const Reply& r) {
  LogUtils::Log("bcserver: {0} action={1} msgId={2} status={3} reply={4} bytes", transport, r.actionId, r.msgId,
                r.status, r.package.size());
}

// No list of sessions exists: the pending callbacks each hold a shared_ptr, and the session is
// destroyed when the last of them is gone. The destructor then gives its place in the connection
// count back.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, ServerCore& core, const ConnectionLimits& limits, std::shared_ptr<size_t> open)
      : socket_(std::move(socket)),
        core_(core),
        limits_(limits),
        framer_(limits.maxFrame),
        maxFrame_(limits.maxFrame),
        watchdog_(socket_.get_executor()),
        open_(std::move(open)) {
    ++*open_;
    lastReceive_ = std::chrono::steady_clock::now();
  }
  ~Session() { --*open_; }

  // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns the
  // session.
  void Start() {
    Read();
    Watch();
  }

 private:
  enum class Mode { Unknown, Frames, Http };

  // At most one read may be pending, since they all fill buffer_. reading_ tracks this for
  // WriteNext, which may restart reading, and for the watchdog.
  void Read() {
    auto self = shared_from_this();
    reading_ = true;
    socket_.async_read_some(asio::buffer(buffer_), [self](const asio::error_code& ec, size_t n) {
      self->reading_ = false;
      if (ec) {
        self->Close();
        return;
      }
      self->lastReceive_ = std::chrono::steady_clock::now();
      self->OnData(self->buffer_.data(), n);
      // Bytes left in one of these buffers mean an unfinished request. Its clock starts at the
      // read that first left some and is not renewed by later bytes, so a client sending one byte
      // at a time still runs into partialTimeoutMs.
      bool waiting = self->framer_.pendingBytes() > 0 || !self->http_.empty() || !self->sniff_.empty();
      if (!waiting) self->partialSince_.reset();
      else if (!self->partialSince_) self->partialSince_ = self->lastReceive_;
      // A client that does not read its replies is not read from either.
      if (self->socket_.is_open() && self->queued_ < self->limits_.maxOutputBytes) self->Read();
    });
  }

  // Closes a connection that went quiet or left a request half sent.
  void Watch() {
    auto self = shared_from_this();
    // Checks run at a quarter of the shorter limit, kept within 5 and 1000 ms. The defaults give
    // 10000 / 4 = 2500, so 1000; a limit of 100 ms gives 25.
    int shortest = std::min(limits_.partialTimeoutMs, limits_.idleTimeoutMs);
    watchdog_.expires_after(std::chrono::milliseconds(std::clamp(shortest / 4, 5, 1000)));
    watchdog_.async_wait([self](const asio::error_code& ec) {
      // Close cancels the timer, which lands here. Returning without a new Watch ends the chain
      // and drops its hold on the session.
      if (ec || !self->socket_.is_open()) return;
      auto now = std::chrono::steady_clock::now();
      auto since = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
      };
      // A connection held back because it does not read is judged by its writes, not its requests.
      bool held = !self->reading_;
      if (!held && self->partialSince_ && since(*self->partialSince_) > self->limits_.partialTimeoutMs) {
        LogUtils::LogWarning("bcserver: request incomplete after {0} ms, closing", since(*self->partialSince_));
        self->Close();
        return;
      }
      if (!held && since(self->lastReceive_) > self->limits_.idleTimeoutMs) {
        LogUtils::Log("bcserver: idle for {0} ms, closing", since(self->lastReceive_));
        self->Close();
        return;
      }
      // lastWrite_ moves when a write completes or when an empty queue gets its first reply, so
      // this measures how long the current write has been stuck.
      if (held && since(self->lastWrite_) > self->limits_.idleTimeoutMs) {
        LogUtils::LogWarning("bcserver: client has read nothing for {0} ms, closing", since(self->lastWrite_));
        self->Close();
        return;
      }
      self->Watch();
    });
  }

  void OnData(const uint8_t* data, size_t n) {
    if (mode_ == Mode::Unknown) {
      sniff_.insert(sniff_.end(), data, data + n);
      // Fewer than four bytes cannot be told apart yet; they stay in sniff_ and count as an
      // unfinished request.
      if (sniff_.size() < 4) return;
      mode_ = LooksLikeHttp(sniff_.data()) ? Mode::Http : Mode::Frames;
      // Moving the bytes out also empties sniff_, which the read callback tests to see whether a
      // request is pending.
      Bytes first = std::move(sniff_);
      Dispatch(first.data(), first.size());
      return;
    }
    Dispatch(data, n);
  }

  void Dispatch(const uint8_t* data, size_t n) {
    if (mode_ == Mode::Http) {
      http_.append(reinterpret_cast<const char*>(data), n);
      HandleHttp();
      return;
    }
    std::string error;
    bool ok = framer_.Feed(data, n, [this](const uint8_t* p, size_t size) { HandleFrame(p, size); }, &error);
    if (!ok) {
      LogUtils::LogError("bcserver: bad frame, closing: {0}", error);
      Close();
    }
  }

  void HandleFrame(const uint8_t* p, size_t size) {
    Reply r = core_.Handle(std::string_view(reinterpret_cast<const char*>(p), size));
    LogRequest("socket", r);
    // The reply goes out behind its length as four bytes, lowest first: 300 bytes give 2C 01 00
    // 00.
    Bytes frame(4);
    uint32_t len = static_cast<uint32_t>(r.package.size());
    for (int i = 0; i < 4; ++i) frame[i] = static_cast<uint8_t>(len >> (8 * i));
    frame.insert(frame.end(), r.package.begin(), r.package.end());
    QueueWrite(std::move(frame));
    // Setting the flag after queueing is in time, because asio does not run the write's callback
    // from within async_write. The connection closes once the queue is empty.
    if (r.close) closeAfterWrites_ = true;
  }

  // Handles every complete request in the buffer (keep-alive connections send several).
  void HandleHttp() {
    for (;;) {
      size_t end = http_.find("\r\n\r\n");
      if (end == std::string::npos) {
        if (http_.size() > 65536) SendHttpError(431, "Request Header Fields Too Large");
        return;
      }
      HttpHead head = ParseHttpHead(std::string_view(http_).substr(0, end));
      size_t length = head.contentLength;
      bool keepAlive = head.keepAlive;
      // Must come before the wait for the body: an unreadable Content-Length is parsed as the
      // largest size_t and is refused here instead of being waited for.
      if (length > maxFrame_) {
        SendHttpError(413, "Payload Too Large");
        return;
      }
      // The body is still incomplete, so the head stays in http_ and is parsed again when more
      // arrives. With the blank line at 80 and 100 bytes buffered, 16 body bytes are there.
      if (http_.size() - end - 4 < length) return;
      std::string body = http_.substr(end + 4, length);
      // Removes exactly this request, so that one sent right behind it starts at position 0 for
      // the next round.
      http_.erase(0, end + 4 + length);
      if (!head.isPut) {
        SendHttpError(405, "Method Not Allowed");
        return;
      }
      Reply r = core_.Handle(body);
      LogRequest("http", r);
      std::string header = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(r.package.size()) + "\r\n";
      if (core_.options().gzip) header += "Content-Encoding: gzip\r\n";
      header += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
      Bytes out(header.begin(), header.end());
      out.insert(out.end(), r.package.begin(), r.package.end());
      QueueWrite(std::move(out));
      if (!keepAlive) {
        closeAfterWrites_ = true;
        return;
      }
    }
  }

  void SendHttpError(int code, const std::string& reason) {
    LogUtils::LogWarning("bcserver: http {0} {1}", code, reason);
    std::string text = "HTTP/1.1 " + std::to_string(code) + " " + reason +
                       "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    // Drops whatever else was received, so it is neither handled nor timed as an unfinished
    // request.
    http_.clear();
    QueueWrite(Bytes(text.begin(), text.end()));
    closeAfterWrites_ = true;
  }

  void QueueWrite(Bytes bytes) {
    queued_ += bytes.size();
    writes_.push_back(std::move(bytes));
    // A size of 1 means no write was running. Otherwise the callback in WriteNext picks the new
    // entry up, which keeps the replies in order and whole.
    if (writes_.size() == 1) {
      lastWrite_ = std::chrono::steady_clock::now();
      WriteNext();
    }
  }

  // Sends the front entry, which must stay in the deque until its callback, as asio does not copy
  // it; appending to a deque leaves it in place. With a limit of 1048576 bytes, reading stops at
  // that amount and resumes at 524288 or less, so it does not switch on and off with every reply.
  void WriteNext() {
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(writes_.front()), [self](const asio::error_code& ec, size_t) {
      if (ec) {
        self->Close();
        return;
      }
      self->lastWrite_ = std::chrono::steady_clock::now();
      self->queued_ -= self->writes_.front().size();
      self->writes_.pop_front();
      if (!self->writes_.empty()) self->WriteNext();
      else if (self->closeAfterWrites_) self->Close();
      // Reading resumes once half the room for replies is free again.
      if (self->socket_.is_open() && !self->reading_ && !self->closeAfterWrites_ &&
          self->queued_ <= self->limits_.maxOutputBytes / 2)
        self->Read();
    });
  }

  // Pending operations end with an error, and their callbacks may call Close again. The error code
  // overloads let that repeat pass without throwing.
  void Close() {
    asio::error_code ignored;
    watchdog_.cancel();
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  tcp::socket socket_;
  ServerCore& core_;
  const ConnectionLimits limits_;
  FrameReader framer_;
  size_t maxFrame_;
  asio::steady_timer watchdog_;
  // Shared ownership keeps the counter alive for sessions that are destroyed after the GameServer.
  std::shared_ptr<size_t> open_;
  bool reading_ = false;
  size_t queued_ = 0;  // bytes of replies not yet written
  std::chrono::steady_clock::time_point lastReceive_, lastWrite_;
  std::optional<std::chrono::steady_clock::time_point> partialSince_;
  std::array<uint8_t, 16384> buffer_{};
  Mode mode_ = Mode::Unknown;
  Bytes sniff_;
  std::string http_;
  std::deque<Bytes> writes_;
  bool closeAfterWrites_ = false;
};

}  // namespace

// The calls here throw on failure, for example when the port is taken, so a constructed server is
// already listening. The port is read back because 0 lets the system choose one.
GameServer::GameServer(asio::io_context& io, ServerCore& core, const std::string& bindAddress, uint16_t port,
                       ConnectionLimits limits)
    : io_(io), core_(core), acceptor_(io), backoff_(io), limits_(limits) {
  tcp::endpoint endpoint(asio::ip::make_address(bindAddress), port);
  acceptor_.open(endpoint.protocol());
  acceptor_.set_option(tcp::acceptor::reuse_address(true));
  acceptor_.bind(endpoint);
  acceptor_.listen();
  port_ = acceptor_.local_endpoint().port();
  Accept();
}

// Cancelling the pause matters as well, or its callback would call Accept again. Both callbacks
// hold a plain this, so the server must outlive any run of the I/O context.
void GameServer::Stop() {
  asio::error_code ignored;
  acceptor_.close(ignored);
  backoff_.cancel();
}

void GameServer::Accept() {
  acceptor_.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;  // stopped
    if (ec) {
      // Out of descriptors the pending connection stays queued and accept
      // fails again at once: pause briefly so that closing ones can free some.
      bool exhausted = ec.value() == EMFILE || ec.value() == ENFILE || ec == asio::error::no_buffer_space ||
                       ec == asio::error::no_memory;
      LogUtils::LogError("bcserver: accept failed: {0}{1}", ec.message(), exhausted ? "; pausing" : "");
      // Other errors concern a single connection attempt, so accepting goes on without a pause.
      if (!exhausted) {
        Accept();
        return;
      }
      backoff_.expires_after(std::chrono::milliseconds(limits_.acceptBackoffMs));
      backoff_.async_wait([this](const asio::error_code& waitError) {
        if (!waitError) Accept();
      });
      return;
    }
    // The count covers sessions still alive, so with a limit of 128 the 129th connection is
    // accepted and closed at once.
    if (*open_ >= limits_.maxConnections) {
      LogUtils::LogWarning("bcserver: {0} connections open, the limit; refusing one", *open_);
      asio::error_code ignored;
      socket.close(ignored);
    } else {
      asio::error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Session>(std::move(socket), core_, limits_, open_)->Start();
    }
    Accept();
  });
}

}  // namespace bcserver
