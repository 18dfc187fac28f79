/*
 * Reduces each message to a kind, remembers the kinds in a set and logs only a message whose kind
 * is new. When the set is full, one notice is logged and further new kinds are neither stored nor
 * logged.
 */
#include "ui/script_error_kinds.h"

#include <cctype>

#include "util/log_utils.h"

std::string ScriptErrorKinds::KindOf(const std::string& message) {
  std::string kind;
  for (char c : message) {
    if (c == '\n') break;
    // "item 12: nil" and "item 7: nil" both become "item : nil".
    if (!std::isdigit(static_cast<unsigned char>(c))) kind += c;
  }
  return kind;
}

bool ScriptErrorKinds::Failed(const std::string& message) {
  std::string kind = KindOf(message);
  if (seen_.contains(kind)) return false;
  if (seen_.size() >= maxKinds_) {
    if (!overflowReported_)
      LogUtils::LogError("{0}: more than {1} kinds of script error; further kinds are not logged", where_, maxKinds_);
    overflowReported_ = true;
    return false;
  }
  seen_.insert(std::move(kind));
  LogUtils::LogError("{0}: Lua error (logged once, later ones of this kind are not): {1}", where_, message);
  return true;
}
