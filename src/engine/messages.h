#pragma once
// Named messages to the components of a node, with one text argument: how
// animation clip events and animator state notices reach whatever component
// handles them. A node may hold several handlers; each hears every message.
#include <string>
#include <string_view>

namespace engine {

class Node;

class MessageHandler {
 public:
  virtual ~MessageHandler() = default;
  // Returns whether the component handles this message name.
  virtual bool OnMessage(std::string_view name, const std::string& argument) = 0;
};

// Sends to every live, active and enabled handler of the node; returns how
// many handled it. A handler that throws is logged and the rest still hear it.
int SendMessage(Node& node, std::string_view name, const std::string& argument);

}  // namespace engine
