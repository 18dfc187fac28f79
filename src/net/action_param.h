#pragma once
// Bags of named values exchanged with the built-in actions. Names compare
// without regard to case.
#include <any>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class ActionParam {
 public:
  ActionParam() = default;
  // The single-value form: no map, HasValue set.
  explicit ActionParam(std::any value) : value_(std::move(value)), HasValue(true) {}
  virtual ~ActionParam() = default;

  // A missing name gives an empty value.
  std::any operator[](const std::string& name) const;
  void Set(const std::string& name, std::any value) { items_[name] = std::move(value); }

  // Empty when missing; a value of another type is an error (std::invalid_argument).
  template <class T>
  std::optional<T> Get(const std::string& name) const {
    auto it = items_.find(name);
    if (it == items_.end() || !it->second.has_value()) return std::nullopt;
    if (const T* v = std::any_cast<T>(&it->second)) return *v;
    throw std::invalid_argument("ActionParam value '" + name + "' has another type");
  }
  std::vector<std::pair<std::string, std::any>> ToArray() const;
  // Calls `fn` with each name and value until it returns false.
  void Foreach(const std::function<bool(const std::string&, const std::any&)>& fn) const;

  const std::any& Value() const { return value_; }
  size_t Count() const { return items_.size(); }

 private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::map<std::string, std::any, NoCase> items_;
  std::any value_;

 public:
  bool HasValue = false;
};

class ActionResult : public ActionParam {
 public:
  ActionResult() = default;
  explicit ActionResult(std::any value) : ActionParam(std::move(value)) {}
};
