/*
 * Splits a "host:port" text and returns the parts only when both pass their checks.
 */
#include "net/host_port.h"

#include <charconv>

std::optional<HostPort> ParseHostPort(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0 || url.find(':', colon + 1) != std::string_view::npos)
    return std::nullopt;
  int32_t port = 0;
  std::string_view digits = url.substr(colon + 1);
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  // from_chars stops at the first non-digit, so "80x" fails the end test; an empty port fails with
  // an error code.
  if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || port < 1 || port > 65535) return std::nullopt;
  return HostPort{std::string(url.substr(0, colon)), port};
}
