/*
 * Compares each error with the last one and logs only changes in full, counting equal messages
 * until Flush reports them.
 */
#include "lua/repeat_filter.h"

#include "util/log_utils.h"

namespace lua {

namespace {
std::string FirstLine(const std::string& message) { return message.substr(0, message.find('\n')); }
}  // namespace

void RepeatFilter::Failed(const std::string& message) {
  if (message == last_) {
    if (++unreported_ >= kRemindEvery) Flush();
    return;
  }
  // Has to run before last_ changes, because the count belongs to the old message.
  Flush();
  last_ = message;
  LogUtils::LogError("Lua error: {0}", message);
}

void RepeatFilter::Flush() {
  if (unreported_ > 0)
    LogUtils::LogError("Lua error in {0} repeated {1} more times: {2}", where_, unreported_, FirstLine(last_));
  unreported_ = 0;
}

}  // namespace lua
