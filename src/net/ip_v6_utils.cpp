/*
 * Picks the address and family for a host by building an "address&&kind" answer and parsing it:
 * "game" becomes "game&&ipv4", which ParseAnswer splits and returns as "game" with IPv4.
 */
#include "net/ip_v6_utils.h"

#include <vector>

std::string IpV6Utils::GetIPv6(const std::string& host, const std::string&) { return host + "&&ipv4"; }

std::pair<std::string, AddressFamily> IpV6Utils::GetIPType(const std::string& host, const std::string& port) {
  return ParseAnswer(host, GetIPv6(host, port));
}

std::pair<std::string, AddressFamily> IpV6Utils::ParseAnswer(const std::string& host, const std::string& answer) {
  std::pair<std::string, AddressFamily> result{host, AddressFamily::InterNetwork};
  if (answer.empty()) return result;
  std::vector<std::string> pieces;
  for (size_t start = 0;;) {
    size_t at = answer.find("&&", start);
    pieces.push_back(answer.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 2;
  }
  // Only the exact kind "ipv6" changes the result; a missing or different kind keeps the host and
  // IPv4.
  if (pieces.size() >= 2 && pieces[1] == "ipv6") result = {pieces[0], AddressFamily::InterNetworkV6};
  return result;
}
