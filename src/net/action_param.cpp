/*
 * Looks up and walks named values in a map whose ordering ignores case.
 */
#include "net/action_param.h"

#include <strings.h>

// Names differing only in case are equivalent keys, so setting "Id" and then "ID" leaves one
// entry.
bool ActionParam::NoCase::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

std::any ActionParam::operator[](const std::string& name) const {
  auto it = items_.find(name);
  return it == items_.end() ? std::any{} : it->second;
}

std::vector<std::pair<std::string, std::any>> ActionParam::ToArray() const {
  return {items_.begin(), items_.end()};
}

void ActionParam::Foreach(const std::function<bool(const std::string&, const std::any&)>& fn) const {
  for (const auto& [name, value] : items_)
    if (!fn(name, value)) break;
}
