#pragma once
// The device's current address text and network reachability, for scripts.
#include <cstdint>
#include <string>

class NetUtils {
 public:
  // The last unicast address of the last interface that has one; "" when none.
  static std::string GetCurIp();
  // 0 not reachable, 1 through the carrier's data network, 2 through a local network.
  static int32_t GetCurNetReachability();
};
