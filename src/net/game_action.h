#pragma once
// The built-in actions: each fills the shared writer with its parameters and
// decodes the server's answer into an ActionResult.
#include <cstdint>
#include <memory>

#include "engine/delegate.h"
#include "net/action_param.h"
#include "net/net_types.h"
#include "net/package_head.h"

class NetReader;
class NetWriter;

class GameAction {
 public:
  explicit GameAction(int32_t actionId) { Head.ActionId = actionId; }
  virtual ~GameAction() = default;

  // Result callbacks; additions combine.
  engine::HandlerChain<std::shared_ptr<ActionResult>> Callback;
  // ActionId is the action number; MsgId is set when sent over the socket.
  PackageHead Head;
  int32_t ActionId() const { return Head.ActionId; }

  virtual void SetActionHead(NetWriter& writer);
  virtual void SendParameter(NetWriter& writer, const std::shared_ptr<ActionParam>& param) = 0;
  virtual void DecodePackage(NetReader& reader) = 0;
  virtual std::shared_ptr<ActionResult> GetResponseData() = 0;

  // The request bytes; the caller resets the writer afterwards.
  Bytes Send(const std::shared_ptr<ActionParam>& param, NetWriter& writer);
  // False (with a log line) when decoding raised an error.
  bool TryDecodePackage(NetReader& reader);
  void OnCallback(const std::shared_ptr<ActionResult>& result);
};

class BaseAction : public GameAction {
 public:
  explicit BaseAction(int32_t actionId) : GameAction(actionId) {}
};
