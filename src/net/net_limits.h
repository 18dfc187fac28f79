#pragma once
// Bounds on what the network takes from outside, each a deployment setting
// (settings.json or --set) with a documented default (docs/operations.md).
#include <cstdint>

#include "net/socket_connect.h"

namespace net_limits {

// "MaxHttpBodyBytes": the largest HTTP answer body the game client and the
// HTTP helpers keep; a longer one fails the request.
constexpr uint64_t kDefaultMaxHttpBody = uint64_t(16) << 20;
uint64_t HttpBodyLimit();

// The socket settings with every deployment setting applied over the defaults.
SocketSettings SocketSettingsFromDeployment();

}  // namespace net_limits
