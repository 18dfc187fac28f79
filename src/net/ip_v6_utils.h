#pragma once
// Which address family the socket transport uses for the server host.
#include <string>
#include <utility>

enum class AddressFamily { InterNetwork = 2, InterNetworkV6 = 23 };

class IpV6Utils {
 public:
  // The platform's answer for the host: address "&&" kind. No translation is made here.
  static std::string GetIPv6(const std::string& host, const std::string& port);
  // The address and family the answer names; the host itself and IPv4 otherwise.
  static std::pair<std::string, AddressFamily> GetIPType(const std::string& host, const std::string& port);
  // The rule of GetIPType applied to an answer text.
  static std::pair<std::string, AddressFamily> ParseAnswer(const std::string& host, const std::string& answer);
};
