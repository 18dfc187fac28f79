// The network client and the socket connection as scripts see them. Failures
// these operations report to their caller become Lua errors here.
#include <memory>
#include <stdexcept>
#include <string>

#include "lua/class_builder.h"
#include "net/head_formater.h"
#include "net/korv_net_client.h"
#include "net/net_lua_parts.h"
#include "net/net_limits.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net/socket_connect.h"
#include "util/text_format.h"

namespace netlua {
namespace {

// Binds most members directly. Open and Send are wrapped because they report failure by returning
// false, which a script could overlook; the wrappers throw instead and give the script no return
// value.
void RegisterClient(lua::State& state) {
  using Client = KorvNetClient;
  // Fields bound with Variable are the client's own members, while Property goes through
  // accessors. Writer has a getter only, so scripts can fill the writer but cannot replace it.
  lua::ClassBuilder<Client>(state, "KorvNetClient")
      .Function("OnHttpRespond", &Client::OnHttpRespond)
      .Function("OnPushCallback", &Client::OnPushCallback)
      .Function("RequestDelegate", &Client::RequestDelegate)
      .StaticFunction("Create", &Client::Create)
      .Function("ReBuildHearbeat", &Client::ReBuildHearbeat)
      .Function("SetUrl", &Client::SetUrl)
      .Function("GetUrl", &Client::GetUrl)
      .Method("Open",
              [](Client& c) {
                // SplitSocketUrl needs somewhere to put host and port, but only its verdict is
                // used here. The check comes before Open so that a malformed port gets its own
                // message instead of a connection failure.
                std::string host;
                int32_t port = 0;
                // A client without a URL is checked as "". Just PortNotANumber throws at this
                // point; every other verdict goes on to Open, which can still fail: with a socket
                // present that throws, without one the script's call returns normally.
                std::string url = c.GetUrl().value_or("");
                if (Client::SplitSocketUrl(url, host, port) == Client::SocketUrl::PortNotANumber)
                  throw std::invalid_argument("the port of '" + url + "' is not a decimal number");
                // Without a socket the address itself was wrong, which is only logged.
                if (!c.Open() && c.socket()) throw std::runtime_error("cannot connect to " + c.GetUrl().value_or(""));
              })
      .Function("Close", &Client::Close)
      .Method("Send",
              [](Client& c, int32_t actionId, Client::ResultCallback callback, std::shared_ptr<ActionParam> param,
                 bool showLoading) {
                // The reason (no such action, or parameters it cannot write) is logged.
                if (!c.Send(actionId, std::move(callback), std::move(param), showLoading))
                  throw std::invalid_argument(util::Fmt("action {0} was not sent", actionId));
              })
      .Function("SendCurAction", &Client::SendCurAction)
      .Variable("OnGetMsg", &Client::OnGetMsg)
      .Variable("OnConnected", &Client::OnConnected)
      .Variable("OnDisconnected", &Client::OnDisconnected)
      .Variable("OnSendTimeOut", &Client::OnSendTimeOut)
      .Property("Writer", [](Client& c) { return c.Writer(); })
      .Variable("RequestNotify", &Client::RequestNotify)
      .Variable("NetErrorCallback", &Client::NetErrorCallback)
      .Variable("CommonCallback", &Client::CommonCallback)
      .Property(
          "HeadFormater", [](Client& c) { return c.HeadFormater; },
          // Every reader the client makes needs a parser: nil puts the default one back.
          [](Client& c, std::shared_ptr<IHeadFormater> formater) {
            // Both branches yield a non-null pointer, so HeadFormater cannot be emptied from a
            // script. Reading the property after assigning nil therefore gives a new
            // DefaultHeadFormater, not nil.
            c.HeadFormater = formater ? std::move(formater) : std::make_shared<DefaultHeadFormater>();
          })
      .Constant("NetSuccess", Client::NetSuccess)
      .Property("IsSocket", &Client::IsSocket, &Client::SetIsSocket)
      .DelegateType("SocketPackageDelegate")
      .DelegateType("CommonDataCallback")
      .DelegateType("NetError")
      .DelegateType("RequestNotifyDelegate");

  // The enums are registered under dotted names, with the class name as prefix, and their values
  // come from the C++ enumerators, so renumbering those needs no change here.
  lua::EnumBuilder<Client::eNetError>(state, "KorvNetClient.eNetError")
      .Value("eConnectFailed", Client::eNetError::eConnectFailed)
      .Value("eTimeOut", Client::eNetError::eTimeOut);
  lua::EnumBuilder<Client::Status>(state, "KorvNetClient.Status")
      .Value("eStartRequest", Client::Status::eStartRequest)
      .Value("eEndRequest", Client::Status::eEndRequest);
}

// Lets scripts create and drive a socket without a KorvNetClient. Connect is the one wrapped call;
// Send, Close and the others are bound as they are, so whatever they return goes to the script.
void RegisterSocket(lua::State& state) {
  lua::ClassBuilder<SocketConnect>(state, "SocketConnect")
      .New([](const std::string& host, int32_t port, std::shared_ptr<NetWriter> writer) {
        // The head parser is always the default one; a script chooses just host, port and writer.
        // A nil writer gets a fresh NetWriter, so the socket never starts with a null one. The
        // deployment settings are read for each new socket, which gives it the same bounds as
        // net_limits reports at that moment.
        return std::make_shared<SocketConnect>(host, port, std::make_shared<DefaultHeadFormater>(),
                                               writer ? std::move(writer) : std::make_shared<NetWriter>(),
                                               net_limits::SocketSettingsFromDeployment());
      })
      .Function("DequeuePush", &SocketConnect::DequeuePush)
      .Method("Connect",
              [](SocketConnect& s) {
                // Connect fills this text when it returns false, and it becomes the message of the
                // error the script sees.
                std::string error;
                if (!s.Connect(&error)) throw std::runtime_error(error);
              })
      .Function("Disconnect", &SocketConnect::Disconnect)
      .Function("ReBuildHearbeat", &SocketConnect::ReBuildHearbeat)
      .Function("Close", &SocketConnect::Close)
      .Function("Send", &SocketConnect::Send)
      .Function("Dispose", &SocketConnect::Dispose)
      .Property("DiconnectMsg", &SocketConnect::DiconnectMsg, &SocketConnect::SetDiconnectMsg)
      .Property("NewConnection", &SocketConnect::NewConnection, &SocketConnect::SetNewConnection)
      .Property("NewDisconnection", &SocketConnect::NewDisconnection, &SocketConnect::SetNewDisconnection)
      .Property("IsConnected", &SocketConnect::IsConnected);
}

}  // namespace

// RegisterNetClasses calls this after the wire classes, so NetWriter, which both classes here
// exchange with scripts, is already registered.
void RegisterClientClasses(lua::State& state) {
  RegisterClient(state);
  RegisterSocket(state);
}

}  // namespace netlua
