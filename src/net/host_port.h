#pragma once
// The game server's socket address as scripts give it: "host:port".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct HostPort {
  std::string host;
  int32_t port = 0;
};

// Exactly one colon, a host before it and a decimal port 1..65535 after it; none otherwise.
std::optional<HostPort> ParseHostPort(std::string_view url);
