/*
 * Checks how a host is paired with an address family and what the machine reports about its own
 * network. GetIPv6 returns text of the form address&&family, and ParseAnswer turns such text into
 * an address and a family, falling back to the given host. GetIPType delivers the same kind of
 * pair for a host and port.
 */
#include <gtest/gtest.h>

#include "net/ip_v6_utils.h"
#include "net/net_utils.h"

namespace {

TEST(IpV6Utils, EveryHostIsIpv4AsGiven) {
  EXPECT_EQ(IpV6Utils::GetIPv6("game.example", "9001"), "game.example&&ipv4");
  auto [address, family] = IpV6Utils::GetIPType("game.example", "9001");
  EXPECT_EQ(address, "game.example");
  EXPECT_EQ(family, AddressFamily::InterNetwork);
  EXPECT_EQ(int(family), 2);
}

TEST(IpV6Utils, AnswerRules) {
  struct Case {
    const char* answer;
    const char* address;
    AddressFamily family;
  } cases[] = {
      {"64:ff9b::1&&ipv6", "64:ff9b::1", AddressFamily::InterNetworkV6},
      {"64:ff9b::1&&ipv6&&extra", "64:ff9b::1", AddressFamily::InterNetworkV6},
      {"1.2.3.4&&ipv4", "host", AddressFamily::InterNetwork},
      {"1.2.3.4&&IPV6", "host", AddressFamily::InterNetwork},
      {"justtext", "host", AddressFamily::InterNetwork},
      {"", "host", AddressFamily::InterNetwork},
  };
  for (const Case& c : cases) {
    auto [address, family] = IpV6Utils::ParseAnswer("host", c.answer);
    EXPECT_EQ(address, c.address) << c.answer;
    EXPECT_EQ(family, c.family) << c.answer;
    // The number is fixed and must not be swapped for the system's AF_INET6, which is 10 on Linux.
    EXPECT_EQ(int(AddressFamily::InterNetworkV6), 23);
  }
}

TEST(NetUtils, CurrentAddressIsAnInterfaceAddress) {
  // The machine has at least loopback; the text is an address of some interface.
  std::string ip = NetUtils::GetCurIp();
  EXPECT_FALSE(ip.empty());
  EXPECT_TRUE(ip.find('.') != std::string::npos || ip.find(':') != std::string::npos) << ip;
  EXPECT_EQ(NetUtils::GetCurNetReachability(), 0);  // no player: not reachable
}

}  // namespace
