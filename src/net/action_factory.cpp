/*
 * Keeps one table from action name to creator and builds new actions from it. A number becomes a
 * name through Name, the name selects a creator under the table's mutex, and the creator then
 * runs. The std::any overload reduces its value to an int32_t and hands over to the numeric one.
 */
#include "net/action_factory.h"

#include <charconv>
#include <map>
#include <mutex>

#include "util/log_utils.h"

namespace {

// The action table, filled by registration and read by every lookup.
struct ActionTable {
  std::mutex lock;
  std::map<std::string, ActionFactory::Creator> creators;
};

ActionTable& Table() {
  static ActionTable table;
  return table;
}

}  // namespace

void ActionFactory::Register(const std::string& name, Creator creator) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().creators[name] = std::move(creator);
}

void ActionFactory::Unregister(const std::string& name) {
  std::lock_guard<std::mutex> guard(Table().lock);
  Table().creators.erase(name);
}

std::shared_ptr<GameAction> ActionFactory::Create(int32_t actionId) {
  try {
    // The creator is copied out so that it runs with the mutex released; std::mutex is not
    // recursive, so a creator that itself registers or creates an action would otherwise deadlock.
    Creator creator;
    {
      std::lock_guard<std::mutex> guard(Table().lock);
      auto it = Table().creators.find(Name(actionId));
      if (it == Table().creators.end()) return nullptr;
      creator = it->second;
    }
    return creator();
  } catch (const std::exception& e) {
    LogUtils::LogError("GameAction create error:{0}", e.what());
    return nullptr;
  }
}

std::shared_ptr<GameAction> ActionFactory::Create(const std::any& actionId) {
  if (auto* v = std::any_cast<int32_t>(&actionId)) return Create(*v);
  if (auto* v = std::any_cast<int64_t>(&actionId)) return Create(static_cast<int32_t>(*v));
  if (auto* v = std::any_cast<uint32_t>(&actionId)) return Create(static_cast<int32_t>(*v));
  if (auto* v = std::any_cast<double>(&actionId)) return Create(static_cast<int32_t>(*v));
  if (auto* v = std::any_cast<float>(&actionId)) return Create(static_cast<int32_t>(*v));
  if (auto* v = std::any_cast<std::string>(&actionId)) {
    int32_t id = 0;
    auto r = std::from_chars(v->data(), v->data() + v->size(), id);
    // The whole text must parse: "1001" is accepted, while "12x" stops at the x and ends in the
    // error below.
    if (r.ec == std::errc() && r.ptr == v->data() + v->size()) return Create(id);
  }
  LogUtils::LogError("GameAction create error:{0}", "the action number is not a number");
  return nullptr;
}
