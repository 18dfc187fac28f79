#pragma once
// Numbers of the actions the client composes and decodes itself.
#include <cstdint>

enum class ActionType : int32_t {
  Login = 1001,
  Regist = 1002,
  CreateRote = 1005,
  World = 1008,
};
