#pragma once
// Temporary cloud credentials handed to the iOS side. Held in memory only:
// never logged, never stored.
#include <cstdint>
#include <string>

struct CosTransferPass {
  std::string SecretId;
  std::string SecretKey;
  std::string SecretToken;
  int64_t StartTime = 0;
  int64_t ExpiredTime = 0;
};
