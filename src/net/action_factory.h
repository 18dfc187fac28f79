#pragma once
// Finds the built-in action classes by the name "Action" + number, e.g.
// "Action1001". Action classes plug in by registering a creator under that name.
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "net/game_action.h"

class ActionFactory {
 public:
  using Creator = std::function<std::shared_ptr<GameAction>()>;

  // Replaces an earlier registration of the same name.
  static void Register(const std::string& name, Creator creator);
  template <class T>
  static void Register(int32_t actionId) {
    Register(Name(actionId), [] { return std::make_shared<T>(); });
  }
  static void Unregister(const std::string& name);

  static std::string Name(int32_t actionId) { return "Action" + std::to_string(actionId); }
  // A new action, or null when none has that number.
  static std::shared_ptr<GameAction> Create(int32_t actionId);
  // The number wrapped in a value of any type (an integer, a float or a decimal text).
  static std::shared_ptr<GameAction> Create(const std::any& actionId);
};
