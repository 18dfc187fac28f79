#pragma once
// Evaluates one line of Lua in a running state, as the debug panel's console:
// an expression prints its values ("return" is implied), a statement runs.
// An error is reported in the result and leaves the state as it was.
#include <lua.hpp>

#include <string>

namespace diagnostics {

struct ConsoleResult {
  bool ok = false;
  std::string text;  // the values separated by tabs, "ok" for none, or the error
};

struct ConsoleLimits {
  size_t maxLine = 4096;     // bytes of one console line
  size_t maxOutput = 65536;  // bytes of its printed result
};

ConsoleResult EvaluateLine(lua_State* L, const std::string& line, const ConsoleLimits& limits = {});

}  // namespace diagnostics
