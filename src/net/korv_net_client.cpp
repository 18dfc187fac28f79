/*
 * Sends game requests over HTTP or a socket and brings the answers back to callbacks. Send builds
 * the bytes of a built-in action, and SendCurAction takes what scripts wrote. Both use one shared
 * writer, so its bytes must be taken before it is reset or used for another request. HTTP requests
 * run as routines that wait for the answer and end in OnHttpRespond or OnGetMsg; socket packages
 * stay queued until Update hands them out. OnPushCallback can then run such a package through a
 * built-in action.
 */
#include "net/korv_net_client.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <future>

#include "engine/node.h"
#include "engine/object.h"
#include "engine/web_request.h"
#include "net/action_factory.h"
#include "net/game_action.h"
#include "net/head_formater.h"
#include "net/host_port.h"
#include "net/net_limits.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "util/log_utils.h"

int32_t KorvNetClient::OVER_TIME = 30;

namespace {

// The current client: the one object the class names (a handle, so it reads null once destroyed).
engine::Handle<KorvNetClient> g_instance;

bool IsReady(const std::future<Bytes>& f) { return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

// A steady clock keeps measured round trips unaffected by changes to the system time.
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

KorvNetClient* KorvNetClient::Create() {
  engine::Node* node = engine::Node::Create("KorvNetClient");
  node->DontDestroyOnLoad();
  KorvNetClient* client = node->AddComponent<KorvNetClient>();
  g_instance = client;
  return client;
}

KorvNetClient* KorvNetClient::Instance() { return g_instance.Get(); }

KorvNetClient::KorvNetClient()
    : NetErrorCallback([](eNetError, int32_t actionId, std::string message) {
        LogUtils::LogError("Net error:{0}-{1}", actionId, message);
      }),
      HeadFormater(std::make_shared<DefaultHeadFormater>()),
      socketSettings(net_limits::SocketSettingsFromDeployment()),
      elapsedClock(&SteadySeconds),
      writer_(std::make_shared<NetWriter>()) {
  RequestNotify = RequestNotifyDelegate::Bind<&KorvNetClient::RequestDelegate>(this);
  // An empty handler rather than none: with OnGetMsg unset, Update logs an error for the packages
  // it drops.
  OnGetMsg = [](std::shared_ptr<SocketPackage>) {};
}

KorvNetClient::~KorvNetClient() = default;

void KorvNetClient::SetUrl(const std::optional<std::string>& url) {
  url_ = url;
  // "game:9000" selects the socket, since "http" appears nowhere in it; without an address the
  // transport is HTTP.
  isSocket_ = url && url->find("http") == std::string::npos;
  writer_->IsSocket = isSocket_;
}

// Open uses this only to choose its log line. Unlike ParseHostPort it accepts an empty host and
// does not check the port's range: "game:70000" gives Ok here, so Open logs the general address
// error. The host is written only on Ok.
KorvNetClient::SocketUrl KorvNetClient::SplitSocketUrl(const std::string& url, std::string& host, int32_t& port) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || url.find(':', colon + 1) != std::string::npos) return SocketUrl::NotHostAndPort;
  auto r = std::from_chars(url.data() + colon + 1, url.data() + url.size(), port);
  if (r.ec != std::errc() || r.ptr != url.data() + url.size()) return SocketUrl::PortNotANumber;
  host = url.substr(0, colon);
  return SocketUrl::Ok;
}

bool KorvNetClient::Open() {
  // True means that a connection object exists, not that it is connected; SendOnSocket checks that
  // itself.
  if (socket_) return true;
  std::string url = url_.value_or("");
  std::optional<HostPort> address = ParseHostPort(url);
  if (!address) {
    std::string host;
    int32_t port = 0;
    if (SplitSocketUrl(url, host, port) == SocketUrl::PortNotANumber) {
      LogUtils::LogError("Url port is not a decimal number:{0}", url);
    } else {
      LogUtils::LogError("Url is error:{0}", url);
    }
    return false;
  }
  socket_ = std::make_unique<SocketConnect>(address->host, address->port, HeadFormater, writer_, socketSettings);
  std::string error;
  if (!socket_->Connect(&error)) {
    LogUtils::LogError("Socket connect {0} error:{1}", url, error);
    lastConnectError_ = error;
    return false;
  }
  return true;
}

void KorvNetClient::SendOnSocket(const Bytes& bytes, int32_t actionId) {
  std::string error;
  if (!Open()) {
    // Open creates socket_ before it tries to connect, so a null socket_ means the address did not
    // parse, and otherwise lastConnectError_ has the reason.
    error = socket_ ? lastConnectError_ : "Url is error:" + url_.value_or("");
  } else if (!socket_->IsConnected() && !socket_->Connect(&error)) {
    LogUtils::LogError("Socket send actionId: {0} error{1}", actionId, error);
  } else {
    socket_->Send(bytes, actionId);
    return;
  }
  if (NetErrorCallback)
    NetErrorCallback(eNetError::eConnectFailed, actionId, "cannot connect to " + url_.value_or("") + ": " + error);
}

void KorvNetClient::Close() {
  // The object is kept after closing, so a later SendOnSocket can connect it again.
  if (socket_) socket_->Close();
}

void KorvNetClient::ReBuildHearbeat() {
  if (socket_) socket_->ReBuildHearbeat();
}

bool KorvNetClient::Send(int32_t actionId, ResultCallback callback, std::shared_ptr<ActionParam> param,
                         bool showLoading) {
  std::shared_ptr<GameAction> action = ActionFactory::Create(actionId);
  if (!action) {
    LogUtils::LogError("Not found {0} of GameAction object.", actionId);
    return false;
  }
  if (callback) action->Callback.Add(callback);
  if (isSocket_) action->Head.MsgId = writer_->MsgId() - 1;
  // The request is taken before anything starts: opening the socket builds the
  // heartbeat on the same writer, which would otherwise consume it.
  Bytes bytes;
  try {
    bytes = action->Send(param, *writer_);
  } catch (const std::exception& e) {
    // A bad caller parameter: nothing is sent and the half-built text is dropped.
    LogUtils::LogError("Action {0} send parameter error:{1}", actionId, e.what());
    writer_->ResetData();
    return false;
  }
  writer_->ResetData();
  if (isSocket_) {
    SendOnSocket(bytes, actionId);
  } else {
    StartRoutine(HttpActionRoutine(action, std::move(bytes), showLoading, HeadFormater));
  }
  // True means the request was built and handed to the transport. A socket that cannot connect is
  // reported through NetErrorCallback, and the result is still true.
  return true;
}

void KorvNetClient::SendCurAction(int32_t actionId) {
  if (isSocket_) {
    Bytes bytes = writer_->PostData();  // before Open, as in Send
    writer_->ResetData();
    SendOnSocket(bytes, actionId);
  } else {
    // ScriptHttpRoutine reads the writer in its first statement, so the reset must follow. This
    // order relies on StartRoutine running the routine up to its first co_await before returning.
    StartRoutine(ScriptHttpRoutine(actionId));
    writer_->ResetData();
  }
}

// The formater is passed in at the time of Send, so replacing HeadFormater while the request is
// under way does not affect how its answer is parsed.
engine::Routine KorvNetClient::HttpActionRoutine(std::shared_ptr<GameAction> action, Bytes bytes, bool showLoading,
                                                 std::shared_ptr<IHeadFormater> formater) {
  double start = elapsedClock();
  auto package = std::make_shared<HttpPackage>();
  package->WwwObject = engine::WebRequest::Put(url_.value_or(""), std::move(bytes));
  package->WwwObject->SetMaxBodyBytes(net_limits::HttpBodyLimit());
  package->ActionId = action->ActionId();
  package->Action = action;
  package->Reader = std::make_shared<NetReader>(std::move(formater));
  if (RequestNotify && showLoading) RequestNotify(Status::eStartRequest);
  package->WwwObject->Send();
  co_await *package->WwwObject;
  std::future<Bytes> body = HttpPackage::DecodeBodyAsync(*package->WwwObject);
  // Waits without blocking the thread. The lambda can refer to body because the coroutine frame
  // keeps it alive across the suspension.
  co_await engine::WaitUntil{[&body] { return IsReady(body); }};
  package->SetResponse(body.get());
  // Sent before OnHttpRespond, so the end notice comes ahead of the action's callback or the error
  // report.
  if (RequestNotify && showLoading) RequestNotify(Status::eEndRequest);
  // Whole seconds are compared: with a limit of 30, a trip of 30.9 seconds floors to 30 and is in
  // time, while 31.0 is over.
  if (std::floor(elapsedClock() - start) > OVER_TIME) package->IsOverTime = true;
  OnHttpRespond(package);
}

engine::Routine KorvNetClient::ScriptHttpRoutine(int32_t actionId) {
  auto request = engine::WebRequest::Put(url_.value_or(""), writer_->PostData());
  request->SetMaxBodyBytes(net_limits::HttpBodyLimit());
  double start = elapsedClock();
  request->Send();
  co_await *request;
  std::future<Bytes> body = HttpPackage::DecodeBodyAsync(*request);
  co_await engine::WaitUntil{[&body] { return IsReady(body); }};
  // With a handler set, a late answer is discarded in favour of OnSendTimeOut; without one it is
  // processed like any other.
  if (std::floor(elapsedClock() - start) > OVER_TIME && OnSendTimeOut) {
    OnSendTimeOut();
    co_return;
  }
  auto reader = std::make_shared<NetReader>(HeadFormater);
  if (std::string error = request->error(); !error.empty()) {
    if (NetErrorCallback) NetErrorCallback(eNetError::eConnectFailed, actionId, error);
    co_return;
  }
  Bytes bytes = body.get();
  if (!reader->PushNetStream(bytes, NetworkType::Http, ResponseContentType::Stream)) co_return;
  if (reader->Success()) {
    if (OnGetMsg) OnGetMsg(SocketPackage::FromReader(reader));
  } else if (NetErrorCallback) {
    NetErrorCallback(eNetError::eConnectFailed, actionId, reader->Description());
  }
}

void KorvNetClient::OnHttpRespond(std::shared_ptr<HttpPackage> package) {
  if (!package) return;
  if (std::optional<std::string> error = package->error()) {
    if (NetErrorCallback) NetErrorCallback(eNetError::eConnectFailed, package->ActionId, *error);
    return;
  }
  if (!package->Reader) return;
  if (!package->Reader->PushNetStream(package->GetResponse(), NetworkType::Http, ResponseContentType::Stream)) return;
  if (package->Reader->Success()) {
    OnRespond(package->Action, package->Reader);
  } else if (NetErrorCallback) {
    NetErrorCallback(eNetError::eConnectFailed, package->ActionId, package->Reader->Description());
  }
}

void KorvNetClient::OnRespond(const std::shared_ptr<GameAction>& action, const std::shared_ptr<NetReader>& reader) {
  // A package a script built itself may carry no reader: there is nothing to decode.
  if (!reader) {
    LogUtils::LogError("Decode package fail: action {0} has no reader", action ? action->ActionId() : 0);
    return;
  }
  // The common filter sees the reader before the action does, and a false from it skips both
  // decoding and the callback.
  if (CommonCallback && !CommonCallback(reader)) {
    LogUtils::Log("Decode package fail.");
    return;
  }
  // The result is fetched only after decoding succeeded, so callbacks do not run on a failed
  // package.
  if (action && action->TryDecodePackage(*reader)) action->OnCallback(action->GetResponseData());
  else LogUtils::Log("Decode package fail.");
}

void KorvNetClient::OnPushCallback(std::shared_ptr<SocketPackage> package) {
  // Action 1 is the number BuildHearbeatPackage writes, so packages bearing it are not passed to
  // an action.
  if (!package || package->ActionId == 1) return;
  try {
    std::shared_ptr<GameAction> action = ActionFactory::Create(package->ActionId);
    if (!action) {
      LogUtils::LogError("Not found {0} of GameAction object.", package->ActionId);
      return;
    }
    OnRespond(action, package->Reader);
  } catch (const std::exception& e) {
    LogUtils::LogError("{0}", e.what());
  }
}

void KorvNetClient::Update() {
  if (!socket_) return;
  // Only the packages queued when the frame began: reading resumes while they
  // are taken, and a fast peer must not keep one frame going for ever.
  size_t pending = socket_->PendingCount();
  if (OnGetMsg) {
    for (; pending > 0; --pending) {
      std::shared_ptr<SocketPackage> package = socket_->DequeuePush();
      if (!package) break;
      OnGetMsg(package);
    }
  } else if (pending > 0) {
    // No one takes the packages: they are dropped, not kept without end.
    size_t dropped = 0;
    while (dropped < pending && socket_->DequeuePush()) ++dropped;
    LogUtils::LogError("KorvNetClient: OnGetMsg is not set, {0} received packages dropped", dropped);
  }
  // The flag is cleared only once a handler has run, so a connection made before OnConnected is
  // installed is still announced in a later frame. Disconnections below work the same way.
  if (socket_->NewConnection() && OnConnected) {
    OnConnected();
    socket_->SetNewConnection(false);
  }
  if (socket_->NewDisconnection() && OnDisconnected) {
    OnDisconnected(socket_->DiconnectMsg());
    socket_->SetNewDisconnection(false);
  }
}

void KorvNetClient::OnApplicationQuit() { Close(); }

void KorvNetClient::OnDestroy() {
  // The HTTP routines use this client's members when they resume, so they are stopped before it
  // goes away.
  StopAllRoutines();
  socket_.reset();
}

void KorvNetClient::SetIsSocket(bool socket) {
  isSocket_ = socket;
  writer_->IsSocket = socket;
}
