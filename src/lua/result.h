#pragma once
// The outcome of running script code: errors are values, never exceptions.
#include <string>

namespace lua {

struct Result {
  bool ok = true;
  std::string error;  // message with file, line and traceback when !ok

  explicit operator bool() const { return ok; }
  static Result Ok() { return {}; }
  static Result Fail(std::string message) { return {false, std::move(message)}; }
};

}  // namespace lua
