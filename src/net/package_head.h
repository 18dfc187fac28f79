#pragma once
// The header of a response package (and of an outgoing action).
#include <cstdint>
#include <string>

struct PackageHead {
  int32_t StatusCode = 0;
  std::string Description;
  int32_t ActionId = 0;
  int32_t MsgId = 0;
  std::string SessionId;
  int32_t UserId = 0;
  std::string StrTime;
};
