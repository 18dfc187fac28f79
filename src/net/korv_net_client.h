#pragma once
// KorvNetClient: the one object through which the game talks to its server.
// It holds the shared writer, the server address and transport, the socket
// connection and the callbacks scripts install; received socket packages are
// handed to OnGetMsg once per frame on the main thread, in its Update.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.h"
#include "engine/delegate.h"
#include "net/action_param.h"
#include "net/socket_connect.h"

class GameAction;
class HttpPackage;
class IHeadFormater;
class NetReader;
class NetWriter;
class SocketPackage;

class KorvNetClient : public engine::Behaviour {
 public:
  enum class eNetError { eConnectFailed = 0, eTimeOut = 1 };
  enum class Status { eStartRequest = 0, eEndRequest = 1 };
  using SocketPackageDelegate = engine::Delegate<void(std::shared_ptr<SocketPackage>)>;
  using CommonDataCallback = engine::Delegate<bool(std::shared_ptr<NetReader>)>;
  using NetError = engine::Delegate<void(eNetError, int32_t, std::string)>;
  using RequestNotifyDelegate = engine::Delegate<void(Status)>;
  using ResultCallback = engine::Delegate<void(std::shared_ptr<ActionResult>)>;

  // A new client on its own node that survives scene loads; it becomes the current one.
  static KorvNetClient* Create();
  // The current client, or null.
  static KorvNetClient* Instance();

  KorvNetClient();
  ~KorvNetClient() override;
  const char* TypeName() const override { return "KorvNetClient"; }

  const std::shared_ptr<NetWriter>& Writer() const { return writer_; }
  bool IsSocket() const { return isSocket_; }
  // Scripts may choose the transport themselves after SetUrl; the writer follows.
  void SetIsSocket(bool socket);
  SocketConnect* socket() const { return socket_.get(); }

  void SetUrl(const std::optional<std::string>& url);
  const std::optional<std::string>& GetUrl() const { return url_; }
  enum class SocketUrl { Ok, NotHostAndPort, PortNotANumber };
  // Splits a "host:port" URL; the port is a decimal number.
  static SocketUrl SplitSocketUrl(const std::string& url, std::string& host, int32_t& port);
  // Opens the socket for a "host:port" URL; false (logged) when it cannot connect.
  // The connection is kept all the same, so later sends connect on demand.
  bool Open();
  void Close();
  void ReBuildHearbeat();

  // A built-in action; false (logged) when no action has that number or its
  // parameters cannot be written (then nothing is sent).
  bool Send(int32_t actionId, ResultCallback callback, std::shared_ptr<ActionParam> param, bool showLoading);
  // A request the scripts wrote into Writer themselves.
  void SendCurAction(int32_t actionId);
  // Decodes a received package with a new built-in action of its number.
  void OnPushCallback(std::shared_ptr<SocketPackage> package);
  void OnHttpRespond(std::shared_ptr<HttpPackage> package);
  void RequestDelegate(Status status) {}

  SocketPackageDelegate OnGetMsg;
  engine::Delegate<void()> OnConnected;
  engine::Delegate<void(std::string)> OnDisconnected;
  engine::Delegate<void()> OnSendTimeOut;
  RequestNotifyDelegate RequestNotify;
  NetError NetErrorCallback;
  CommonDataCallback CommonCallback;
  std::shared_ptr<IHeadFormater> HeadFormater;
  static constexpr int32_t NetSuccess = 0;
  static int32_t OVER_TIME;  // seconds after which an HTTP request counts as over time

  // Settings of the socket that Open creates.
  SocketSettings socketSettings;
  // The clock (seconds) that measures HTTP round trips; a steady clock by default.
  std::function<double()> elapsedClock;

  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  engine::Routine HttpActionRoutine(std::shared_ptr<GameAction> action, Bytes bytes, bool showLoading,
                                    std::shared_ptr<IHeadFormater> formater);
  engine::Routine ScriptHttpRoutine(int32_t actionId);
  // OnRespond: the common filter, then the action's decode and callback.
  void OnRespond(const std::shared_ptr<GameAction>& action, const std::shared_ptr<NetReader>& reader);
  // Opens (or reconnects) the socket and sends a request frame. A server that
  // cannot be reached is reported to the scripts through NetErrorCallback
  // (eConnectFailed, the action, the reason) as well as in the log, and the
  // request is dropped.
  void SendOnSocket(const Bytes& bytes, int32_t actionId);

  std::shared_ptr<NetWriter> writer_;
  std::string lastConnectError_;  // why the last Open could not connect
  std::unique_ptr<SocketConnect> socket_;
  std::optional<std::string> url_;
  bool isSocket_ = false;
};
