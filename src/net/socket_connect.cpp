/*
 * Runs one TCP connection on its own I/O thread, which alone touches the asio socket, the timers
 * and the frame reader. Other threads hand connects and closes to it through RunOnIo and wait, but
 * write frames themselves on the raw descriptor under writeLock. Bytes read are cut into frames,
 * unzipped if needed, parsed by a NetReader and queued until DequeuePush takes them; a full queue
 * stops the reading. A watchdog timer drops a stalled connection. The heartbeat timer outlives a
 * dropped socket, so its next beat can connect again.
 */
#include "net/socket_connect.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <asio.hpp>
#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "net/head_formater.h"
#include "net/ip_v6_utils.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net/zlib_gzip.h"
#include "util/log_utils.h"

using asio::ip::tcp;

namespace {

size_t PackageBytes(const SocketPackage& package) {
  return package.Reader ? package.Reader->Buffer().size() + package.ErrorMsg.size() : 0;
}

}  // namespace

// All state and work of one connection. The generation counters record which socket or heartbeat a
// completion was started for, because the handler of a cancelled asio operation still runs.
struct SocketConnect::Impl {
  Impl(std::string h, int32_t p, std::shared_ptr<IHeadFormater> f, std::shared_ptr<NetWriter> w, SocketSettings s)
      : host(std::move(h)),
        port(p),
        formater(std::move(f)),
        writer(std::move(w)),
        settings(s),
        framer(s.maxFrameLength) {
    thread = std::thread([this] { io.run(); });
  }

  // The socket and heartbeat go first, while the loop still runs, because RunOnIo waits for it;
  // after io.stop() that wait would not end. Must not run on the I/O thread, which cannot join
  // itself.
  ~Impl() {
    RunOnIo([this] {
      CloseSocket();
      StopHeartbeat();
    });
    work.reset();
    io.stop();
    thread.join();
  }

  // Runs `fn` on the I/O thread and waits for it; at once when already there.
  template <class F>
  auto RunOnIo(F fn) -> decltype(fn()) {
    if (io.get_executor().running_in_this_thread()) return fn();
    std::packaged_task<decltype(fn())()> task(std::move(fn));
    auto result = task.get_future();
    asio::post(io, [&task] { task(); });
    // An exception thrown by `fn` travels through the future and comes out here on the calling
    // thread. The caller must hold none of the locks that `fn` takes, or both threads wait on each
    // other.
    return result.get();
  }

  // --- I/O thread from here on, unless marked.

  bool ConnectOnIo(std::string* error, bool* createdTimer) {
    CloseSocket();
    auto [address, family] = IpV6Utils::GetIPType(host, std::to_string(port));
    (void)address;  // the connection goes to the configured host
    tcp protocol = family == AddressFamily::InterNetworkV6 ? tcp::v6() : tcp::v4();
    asio::error_code ec;
    // An address of the other family would only fail the lookup as "host not found".
    asio::ip::address literal = asio::ip::make_address(host, ec);
    // A host name fails make_address and skips this test; only a literal address can be of the
    // wrong family.
    if (!ec && literal.is_v6() != (protocol == tcp::v6())) {
      if (error)
        *error = "address family not supported: " + host + (literal.is_v6() ? " is an IPv6 address" : " is an IPv4 address") +
                 " and the connection uses " + (protocol == tcp::v6() ? "IPv6" : "IPv4");
      return false;
    }
    ec.clear();
    tcp::resolver resolver(io);
    auto endpoints = resolver.resolve(protocol, host, std::to_string(port), ec);
    if (ec) {
      if (error) *error = ec.message();
      return false;
    }
    auto sock = std::make_unique<tcp::socket>(io);
    // Stands as the result when the lookup yields no endpoint; an attempt overwrites it.
    ec = asio::error::host_not_found;
    for (const auto& entry : endpoints) {
      // A failed attempt can leave the socket open, and the next one has to open it afresh.
      sock->close();
      if (TryConnect(*sock, entry.endpoint(), ec)) break;
    }
    if (ec) {
      sock->close();
      if (error) *error = ec.message();
      return false;
    }
    sock->set_option(tcp::no_delay(true), ec);
    socket = std::move(sock);
    {
      std::lock_guard<std::mutex> guard(writeLock);
      writeFd = socket->native_handle();
    }
    ++generation;
    // Half a frame from the previous stream must not be joined to bytes of the new one.
    framer.Clear();
    connected.store(true);
    lastReceive = std::chrono::steady_clock::now();
    partialSince.reset();
    StartRead();
    StartWatchdog();
    newConnection.store(true);
    // A heartbeat left from a dropped connection carries on; only a new one makes Connect rebuild
    // its bytes.
    if (!heartbeat) {
      heartbeat = std::make_unique<asio::steady_timer>(io);
      ++heartbeatGeneration;
      ScheduleHeartbeat();
      *createdTimer = true;
    }
    return true;
  }

  // A connect bounded by the connect time-out.
  bool TryConnect(tcp::socket& sock, const tcp::endpoint& endpoint, asio::error_code& ec) {
    // The socket is made non-blocking for the connect so that poll can bound the wait. The bound
    // holds per endpoint: two silent addresses at 3000 ms take up to 6 seconds.
    sock.open(endpoint.protocol(), ec);
    if (ec) return false;
    sock.non_blocking(true, ec);
    sock.connect(endpoint, ec);
    if (ec == asio::error::in_progress || ec == asio::error::would_block) {
      pollfd pfd{sock.native_handle(), POLLOUT, 0};
      int ready = ::poll(&pfd, 1, settings.connectTimeOutMs);
      if (ready <= 0) {
        ec = asio::error::timed_out;
        return false;
      }
      // Writable only means that the attempt has ended; SO_ERROR says how, with 0 for success.
      int soError = 0;
      socklen_t len = sizeof soError;
      ::getsockopt(sock.native_handle(), SOL_SOCKET, SO_ERROR, &soError, &len);
      ec = asio::error_code(soError, asio::error::get_system_category());
    }
    if (ec) return false;
    sock.non_blocking(false, ec);
    return !ec;
  }

  // One read at a time, since all reads fill the same buffer. The captured generation lets OnRead
  // tell a read on a closed socket from one on its successor.
  void StartRead() {
    uint64_t gen = generation;
    readPending = true;
    socket->async_read_some(asio::buffer(receive), [this, gen](const asio::error_code& ec, size_t n) {
      OnRead(gen, ec, n);
    });
  }

  void OnRead(uint64_t gen, const asio::error_code& ec, size_t count) {
    if (!socket || gen != generation) return;  // the socket this read belonged to is gone
    readPending = false;
    if (ec == asio::error::eof || (!ec && count < 1)) {
      LogUtils::LogWarning("receive wrong packet:bytesRead < 1 disconnect");
      DropSocket(ErrorMsg);
      return;
    }
    if (ec) {
      LogUtils::LogWarning("receive exception:{0}", ec.message());
      DropSocket(ErrorMsg);
      return;
    }
    // Nothing further up catches, and an exception leaving io.run() would end the process.
    try {
      std::string error;
      bool ok = framer.Feed(receive.data(), count,
                            [this](const uint8_t* p, size_t n) { OnReceivedMessage(p, n); }, &error);
      if (!ok) {
        LogUtils::LogError("receive bad frame, disconnect: {0}", error);
        DropSocket(ErrorMsg);
        return;
      }
    } catch (const std::exception& e) {
      LogUtils::LogWarning("receive exception:{0}", e.what());
      DropSocket(ErrorMsg);
      return;
    }
    lastReceive = std::chrono::steady_clock::now();
    if (framer.pendingBytes() == 0) partialSince.reset();
    else if (!partialSince) partialSince = lastReceive;
    if (HoldReading()) return;
    StartRead();
  }

  // True when the push queue is full: reading stops (TCP holds the peer back)
  // until DequeuePush has made room again.
  bool HoldReading() {
    std::lock_guard<std::mutex> guard(queueLock);
    // Checked after a whole read has been queued, so a read with several frames can pass either
    // limit.
    if (queue.size() < settings.maxQueuedPackages && queuedBytes < settings.maxQueuedBytes) return false;
    if (!readHeld)
      LogUtils::LogWarning("receive: {0} packages ({1} bytes) wait for the game; reading held back", queue.size(),
                           queuedBytes);
    readHeld = true;
    return true;
  }

  void ResumeReading() {
    // This runs some time after the post from DequeuePush: the socket may be closed by then, or a
    // new one may already have its read issued.
    if (socket && !readPending) StartRead();
  }

  // Drops a connection whose frame stays incomplete, or that has gone quiet.
  void StartWatchdog() {
    int shortest = std::min(settings.partialFrameTimeOutMs, settings.idleTimeOutMs);
    if (!watchdog) watchdog = std::make_unique<asio::steady_timer>(io);
    // A quarter of the shorter time-out, kept between 5 ms and 1 second: 2000 ms gives a check
    // every 500 ms, 10000 ms one every 1000 ms.
    watchdog->expires_after(std::chrono::milliseconds(std::clamp(shortest / 4, 5, 1000)));
    uint64_t gen = generation;
    watchdog->async_wait([this, gen](const asio::error_code& ec) {
      if (ec || !socket || gen != generation) return;
      auto now = std::chrono::steady_clock::now();
      auto since = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(now - t).count();
      };
      // A held-back read is the game's doing, not the peer's.
      bool held = false;
      {
        std::lock_guard<std::mutex> guard(queueLock);
        held = readHeld;
      }
      if (!held && partialSince && since(*partialSince) > settings.partialFrameTimeOutMs) {
        LogUtils::LogError("receive: a frame begun {0} ms ago is still incomplete ({1} bytes), disconnect",
                           since(*partialSince), framer.pendingBytes());
        DropSocket(ErrorMsg);
        return;
      }
      if (!held && since(lastReceive) > settings.idleTimeOutMs) {
        LogUtils::LogWarning("receive: nothing arrived for {0} ms, disconnect", since(lastReceive));
        DropSocket(ErrorMsg);
        return;
      }
      StartWatchdog();
    });
  }

  void OnReceivedMessage(const uint8_t* data, size_t size) {
    Bytes payload;
    // A payload that fails to inflate stays empty but is still parsed and queued, so the game gets
    // a package for it.
    if (net_gzip::HasGzipMagic(data, size)) {
      std::string error;
      auto inflated = net_gzip::Gunzip(data, size, settings.maxInflatedLength, &error);
      if (inflated) payload = std::move(*inflated);
      else LogUtils::LogError("receive: gzip payload of {0} bytes: {1}", size, error);
    } else {
      payload.assign(data, data + size);
    }
    auto reader = std::make_shared<NetReader>(formater);
    reader->PushNetStream(payload, NetworkType::Socket, ResponseContentType::Stream);
    LogUtils::Log("receive:actionId:{0}, msgId:{1}, error:{2}{3}, packLen:{4}", reader->ActionId(), reader->RmId(),
                  reader->StatusCode(), reader->Description(), reader->Buffer().size());
    auto package = SocketPackage::FromReader(std::move(reader));
    std::lock_guard<std::mutex> guard(queueLock);
    queuedBytes += PackageBytes(*package);
    queue.push_back(std::move(package));
  }

  // The order matters: a writer may hold writeLock while it waits in poll for up to the send
  // time-out, and the shutdown wakes it so that the lock comes free. Closing under the lock keeps
  // the system from reusing the descriptor number during a write.
  void CloseSocket() {
    if (!socket) return;
    if (watchdog) watchdog->cancel();
    watchdog.reset();
    readPending = false;
    asio::error_code ignored;
    socket->shutdown(tcp::socket::shutdown_both, ignored);  // ends a write in progress at once
    std::lock_guard<std::mutex> guard(writeLock);
    socket->close(ignored);
    socket.reset();
    writeFd = -1;
    connected.store(false);
  }

  // Closes and announces: the message is stored before the flag goes up, so whoever sees the flag
  // finds the message in place. Without a socket it does nothing, which keeps the first reason.
  // The heartbeat is left running.
  void DropSocket(const std::string& message) {
    if (!socket) return;
    CloseSocket();
    SetMessage(message);
    newDisconnection.store(true);
  }

  void StopHeartbeat() {
    if (!heartbeat) return;
    heartbeat->cancel();
    heartbeat.reset();
    // An expiry that is already queued cannot be cancelled; the new number makes it stale even if
    // another heartbeat has been created since.
    ++heartbeatGeneration;
  }

  void ScheduleHeartbeat() {
    uint64_t gen = heartbeatGeneration;
    heartbeat->expires_after(std::chrono::milliseconds(settings.heartbeatIntervalMs));
    heartbeat->async_wait([this, gen](const asio::error_code& ec) {
      if (ec || !heartbeat || gen != heartbeatGeneration) return;
      SendHeartbeatPackage();
      // A send that times out stops the heartbeat, so the timer may be gone by now.
      if (heartbeat && gen == heartbeatGeneration) ScheduleHeartbeat();
    });
  }

  void SendHeartbeatPackage() {
    std::optional<Bytes> bytes;
    {
      std::lock_guard<std::mutex> guard(heartbeatLock);
      bytes = heartbeatBytes;
    }
    if (!bytes) return;
    std::string connectError;
    // With no socket open this connects first, which is how a dropped connection comes back by
    // itself.
    bool sent = PostSendAnyThread(*bytes, &connectError);
    if (!connectError.empty()) LogUtils::LogError("SendHeartbeatPackage exception:{0}", connectError);
    else if (!sent) LogUtils::Log("send heartbeat paketage fail");
  }

  // Writes the whole frame on the socket's descriptor, waiting at most the
  // send time-out. Callers hold writeLock, so frames from the main thread and
  // the heartbeat never interleave; the I/O thread takes the same lock before
  // closing, so the descriptor cannot change under a write.
  enum class WriteResult { Done, Failed, TimedOut };
  WriteResult WriteAll(int fd, const Bytes& data, std::string* error) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(settings.sendTimeOutMs);
    size_t sent = 0;
    while (sent < data.size()) {
      // MSG_NOSIGNAL turns a broken connection into an EPIPE error instead of a signal that by
      // default ends the process. MSG_DONTWAIT makes a full send buffer return at once, so the
      // waiting is done in poll, under the deadline.
      ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += size_t(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        *error = std::strerror(errno);
        return WriteResult::Failed;
      }
      // The deadline covers the whole frame: 700 ms into a 1000 ms time-out, 300 ms are left
      // however many bytes went out.
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return WriteResult::TimedOut;
      pollfd pfd{fd, POLLOUT, 0};
      ::poll(&pfd, 1, int(left.count()));
    }
    return WriteResult::Done;
  }

  // --- Any thread.

  bool Connect(std::string* error) {
    bool createdTimer = false;
    bool ok = RunOnIo([&] { return ConnectOnIo(error, &createdTimer); });
    // Done here and not in ConnectOnIo, so that the formater and writer are used on the caller's
    // thread.
    if (createdTimer) RebuildHeartbeat();
    return ok;
  }

  void RebuildHeartbeat() {
    if (!formater || !writer) return;
    Bytes bytes = formater->BuildHearbeatPackage(*writer);
    std::lock_guard<std::mutex> guard(heartbeatLock);
    heartbeatBytes = std::move(bytes);
  }

  bool HasSocket() {
    std::lock_guard<std::mutex> guard(writeLock);
    return writeFd >= 0;
  }

  // `connectError` is set when a needed connect failed.
  bool PostSendAnyThread(const Bytes& data, std::string* connectError) {
    if (!HasSocket()) {
      std::string error;
      if (!Connect(&error)) {
        *connectError = error.empty() ? "connect failed" : error;
        return false;
      }
    }
    if (!connected.load()) {
      LogUtils::LogWarning("client.connected----->>false");
      return true;
    }
    std::string error;
    WriteResult result;
    {
      std::lock_guard<std::mutex> guard(writeLock);
      if (writeFd < 0) return false;  // closed meanwhile
      result = WriteAll(writeFd, data, &error);
    }
    // Part of the frame may be out already, and the peer would take whatever follows for its
    // remainder, so the connection is given up. writeLock has been released by now, as CloseSocket
    // takes it.
    if (result == WriteResult::TimedOut) {
      LogUtils::Log("asyncSend error close socket");
      RunOnIo([this] {
        CloseSocket();
        StopHeartbeat();
      });
      return false;
    }
    // An outright write error is logged and still returns true, so true does not mean that the
    // frame went out.
    if (result == WriteResult::Failed) LogUtils::LogWarning("OnWriteEnd--->>>{0}", error);
    return true;
  }

  void SetMessage(const std::string& message) {
    std::lock_guard<std::mutex> guard(messageLock);
    disconnectMessage = message;
  }

  const std::string host;
  const int32_t port;
  const std::shared_ptr<IHeadFormater> formater;
  const std::shared_ptr<NetWriter> writer;  // used on the caller's thread to build the heartbeat
  const SocketSettings settings;

  asio::io_context io;
  // Keeps io.run() from returning while nothing is pending, as before the first Connect.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};

  // I/O thread only.
  std::unique_ptr<tcp::socket> socket;
  uint64_t generation = 0;  // of the current socket; stale completions compare it
  std::array<uint8_t, _MaxRead> receive{};
  FrameReader framer;
  std::unique_ptr<asio::steady_timer> heartbeat;
  uint64_t heartbeatGeneration = 0;
  std::unique_ptr<asio::steady_timer> watchdog;
  bool readPending = false;  // a read is issued on the current socket
  std::chrono::steady_clock::time_point lastReceive;
  std::optional<std::chrono::steady_clock::time_point> partialSince;  // a frame is half received since

  // Shared with the main thread.
  std::atomic<bool> connected{false};
  // Raised on the I/O thread and left up until the owner clears it through the setter; the same
  // goes for newDisconnection.
  std::atomic<bool> newConnection{false};
  std::atomic<bool> newDisconnection{false};
  std::atomic<bool> disposed{false};
  std::mutex writeLock;  // held for each whole frame written, and while the socket closes
  int writeFd = -1;      // guarded by writeLock: the open socket's descriptor
  mutable std::mutex messageLock;  // guards disconnectMessage
  std::string disconnectMessage;
  mutable std::mutex queueLock;  // guards queue, queuedBytes and readHeld
  std::deque<std::shared_ptr<SocketPackage>> queue;
  size_t queuedBytes = 0;
  bool readHeld = false;  // reading stopped because the queue is full
  mutable std::mutex heartbeatLock;  // guards heartbeatBytes
  std::optional<Bytes> heartbeatBytes;

  std::thread thread;  // last: started once everything above exists
};

// Starts the I/O thread but connects nothing; that waits for Connect or the first send.
SocketConnect::SocketConnect(std::string host, int32_t port, std::shared_ptr<IHeadFormater> formater,
                             std::shared_ptr<NetWriter> writer, SocketSettings settings)
    : impl_(std::make_unique<Impl>(std::move(host), port, std::move(formater), std::move(writer), settings)) {}

SocketConnect::~SocketConnect() = default;

bool SocketConnect::Connect(std::string* error) { return impl_->Connect(error); }

void SocketConnect::Send(const std::optional<Bytes>& data, int32_t actionId) {
  if (!data) return;
  try {
    std::string connectError;
    impl_->PostSendAnyThread(*data, &connectError);
    if (!connectError.empty()) LogUtils::LogError("Socket send actionId: {0} error{1}", actionId, connectError);
  } catch (const std::exception& e) {
    LogUtils::LogError("Socket send actionId: {0} error{1}", actionId, e.what());
  }
}

bool SocketConnect::PostSend(const Bytes& data) {
  std::string connectError;
  return impl_->PostSendAnyThread(data, &connectError);
}

void SocketConnect::ReBuildHearbeat() { impl_->RebuildHeartbeat(); }

std::shared_ptr<SocketPackage> SocketConnect::DequeuePush() {
  std::lock_guard<std::mutex> guard(impl_->queueLock);
  if (impl_->queue.empty()) return nullptr;
  auto package = std::move(impl_->queue.front());
  impl_->queue.pop_front();
  impl_->queuedBytes -= std::min(impl_->queuedBytes, PackageBytes(*package));
  // Reading resumes once half the room is free again, not at every package.
  if (impl_->readHeld && impl_->queue.size() <= impl_->settings.maxQueuedPackages / 2 &&
      impl_->queuedBytes <= impl_->settings.maxQueuedBytes / 2) {
    impl_->readHeld = false;
    // Posted without waiting: queueLock is held here, and the I/O thread may be waiting for it in
    // HoldReading.
    asio::post(impl_->io, [impl = impl_.get()] { impl->ResumeReading(); });
  }
  return package;
}

size_t SocketConnect::PendingCount() const {
  std::lock_guard<std::mutex> guard(impl_->queueLock);
  return impl_->queue.size();
}

// Goes through DropSocket, so the owner is told by flag and message, while a running heartbeat
// stays on and may connect again.
void SocketConnect::Disconnect(const std::string& message) {
  impl_->RunOnIo([&] { impl_->DropSocket(message); });
}

// Unlike Disconnect this raises no flag and ends the heartbeat; a later send still connects again.
void SocketConnect::Close() {
  impl_->RunOnIo([this] {
    impl_->CloseSocket();
    impl_->StopHeartbeat();
  });
}

bool SocketConnect::IsConnected() const { return impl_->connected.load(); }
// Only raises the flag that IsDisposed reports; the socket and the thread are left as they are.
void SocketConnect::Dispose() { impl_->disposed.store(true); }
bool SocketConnect::IsDisposed() const { return impl_->disposed.load(); }
bool SocketConnect::NewConnection() const { return impl_->newConnection.load(); }
void SocketConnect::SetNewConnection(bool value) { impl_->newConnection.store(value); }
bool SocketConnect::NewDisconnection() const { return impl_->newDisconnection.load(); }
void SocketConnect::SetNewDisconnection(bool value) { impl_->newDisconnection.store(value); }

std::string SocketConnect::DiconnectMsg() const {
  std::lock_guard<std::mutex> guard(impl_->messageLock);
  return impl_->disconnectMessage;
}

void SocketConnect::SetDiconnectMsg(const std::string& message) { impl_->SetMessage(message); }
// The timer belongs to the I/O thread, so the question is asked there and waits behind a connect
// in progress.
bool SocketConnect::HasHeartbeat() const {
  return impl_->RunOnIo([this] { return impl_->heartbeat != nullptr; });
}
const SocketSettings& SocketConnect::settings() const { return impl_->settings; }
