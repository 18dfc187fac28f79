#pragma once
// Logs script failures of a callback that runs many times (a list's render
// callback runs for every item that scrolls in) once per kind of failure, so
// that one broken item template does not flood the log. The kind is the
// message's first line with its digits dropped: the same failure at another
// data index or line number is the same kind.
#include <set>
#include <string>

class ScriptErrorKinds {
 public:
  // Kinds remembered; past this, new kinds are counted and reported once.
  static constexpr size_t kDefaultMaxKinds = 32;

  explicit ScriptErrorKinds(std::string where, size_t maxKinds = kDefaultMaxKinds)
      : where_(std::move(where)), maxKinds_(maxKinds) {}
  // True when this failure was logged (its kind is new).
  bool Failed(const std::string& message);
  static std::string KindOf(const std::string& message);
  size_t kinds() const { return seen_.size(); }

 private:
  std::string where_;
  size_t maxKinds_;
  std::set<std::string> seen_;
  bool overflowReported_ = false;
};
