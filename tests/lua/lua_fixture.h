#pragma once
// A player with a Lua state, and a capture of the error lines logged.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/player.h"
#include "lua/state.h"

namespace luatest {

class LogCapture {
 public:
  LogCapture() {
    id_ = engine::platform_log::AddListener([this](engine::LogLevel level, std::string_view text) {
      if (level != engine::LogLevel::Error) return;
      std::lock_guard<std::mutex> g(lock_);
      errors_.emplace_back(text);
    });
  }
  ~LogCapture() { engine::platform_log::RemoveListener(id_); }
  std::vector<std::string> errors() const {
    std::lock_guard<std::mutex> g(lock_);
    return errors_;
  }
  std::string joined() const {
    std::string all;
    for (const auto& e : errors()) all += e + "\n";
    return all;
  }

 private:
  int id_ = 0;
  mutable std::mutex lock_;
  std::vector<std::string> errors_;
};

class LuaTest : public ::testing::Test {
 protected:
  LuaTest() : player_(engine::PlayerOptions{}) {}

  // Runs code that must succeed.
  void Run(const std::string& code) {
    lua::Result r = state_.DoString(code, "=test");
    ASSERT_TRUE(r.ok) << r.error;
  }
  // Runs code that must fail; returns the error message.
  std::string Fail(const std::string& code) {
    lua::Result r = state_.DoString(code, "=test");
    EXPECT_FALSE(r.ok) << code;
    return r.error;
  }
  // The value of a Lua expression as a string (tostring).
  std::string Eval(const std::string& expr) {
    lua_State* L = state_.L();
    std::string code = "return tostring(" + expr + ")";
    if (luaL_loadstring(L, code.c_str()) != 0 || !state_.Call(0, 1).ok) return "<error>";
    std::string v = lua_tostring(L, -1);
    lua_pop(L, 1);
    return v;
  }

  LogCapture log_;
  engine::Player player_;
  lua::State state_;
};

}  // namespace luatest
