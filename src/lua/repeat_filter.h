#pragma once
// Collapses an error that repeats every frame (a failing Update) into one
// full report and a count, so that the log stays readable and the first
// traceback stays on screen.
#include <cstdint>
#include <string>

namespace lua {

class RepeatFilter {
 public:
  // Repeats between two reminders of a message that keeps coming.
  static constexpr int64_t kRemindEvery = 600;

  explicit RepeatFilter(std::string where) : where_(std::move(where)) {}
  ~RepeatFilter() { Flush(); }
  // A failure with this message: logged in full when it differs from the
  // last one, counted otherwise (also across calls that worked in between).
  void Failed(const std::string& message);
  // Logs the count of repeats not yet reported; also done every
  // kRemindEvery repeats, when the message changes and at the end.
  void Flush();

 private:
  std::string where_;
  std::string last_;
  int64_t unreported_ = 0;
};

}  // namespace lua
