#pragma once
// SocketConnect: one framed TCP connection to the game server. Reads, framing,
// parsing, writes and the heartbeat run on the connection's own I/O thread;
// parsed packages reach the main thread only through the locked push queue.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "net/frame_reader.h"
#include "net/net_types.h"

class IHeadFormater;
class NetWriter;
class SocketPackage;

struct SocketSettings {
  int heartbeatIntervalMs = 10000;  // heartbeat due time and period
  int sendTimeOutMs = 5000;         // the wait for one write to complete
  int connectTimeOutMs = 5000;
  // A peer declaring a longer frame is dropped instead of buffered without end.
  size_t maxFrameLength = FrameReader::kDefaultMaxFrame;
  size_t maxInflatedLength = size_t(64) << 20;  // bound on a gunzipped payload
  // Bounds of the push queue: when either is reached the socket stops reading
  // (the peer is held back by TCP) until the main thread has drained it.
  size_t maxQueuedPackages = 4096;
  size_t maxQueuedBytes = size_t(64) << 20;
  // A frame begun but not completed within this time drops the connection.
  int partialFrameTimeOutMs = 15000;
  // A connection on which nothing arrives for this long is dropped; the
  // server answers every heartbeat, so a live one is never this quiet.
  int idleTimeOutMs = 35000;
};

class SocketConnect {
 public:
  static constexpr int HearInterval = 10000;
  static constexpr int _MaxRead = 10240;
  static constexpr int _SendTimeOut = 5000;
  static constexpr int _ReceiveTimeOut = 5000;
  static constexpr int _PacketHeadLen = 4;
  static constexpr const char* ErrorMsg = "Error";
  static constexpr int TimeOut = 30;

  SocketConnect(std::string host, int32_t port, std::shared_ptr<IHeadFormater> formater,
                std::shared_ptr<NetWriter> writer, SocketSettings settings = {});
  SocketConnect(const SocketConnect&) = delete;
  SocketConnect& operator=(const SocketConnect&) = delete;
  ~SocketConnect();

  // (Re)connects, blocking the caller. False with the reason in `error` on failure.
  bool Connect(std::string* error = nullptr);
  // Sends one frame; a missing argument is ignored, failures are logged.
  void Send(const std::optional<Bytes>& data, int32_t actionId);
  // Writes one frame whole; connects first when there is no socket.
  bool PostSend(const Bytes& data);
  // Rebuilds the heartbeat from the writer's current session fields.
  void ReBuildHearbeat();
  std::shared_ptr<SocketPackage> DequeuePush();
  // Packages waiting in the push queue.
  size_t PendingCount() const;
  // Drops the connection (the heartbeat will reconnect) and raises NewDisconnection.
  void Disconnect(const std::string& message);
  // Stops for good: no socket, no heartbeat, no reconnect until the next Connect.
  void Close();
  bool IsConnected() const;
  void Dispose();
  bool IsDisposed() const;

  bool NewConnection() const;
  void SetNewConnection(bool value);
  bool NewDisconnection() const;
  void SetNewDisconnection(bool value);
  std::string DiconnectMsg() const;
  void SetDiconnectMsg(const std::string& message);

  // Whether a heartbeat timer is running (after a connect, until Close).
  bool HasHeartbeat() const;
  const SocketSettings& settings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

static_assert(SocketSettings{}.heartbeatIntervalMs == SocketConnect::HearInterval);
static_assert(SocketSettings{}.sendTimeOutMs == SocketConnect::_SendTimeOut);
