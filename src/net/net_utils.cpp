/*
 * Asks the system for the device's address and the engine for its reachability; the two calls are
 * independent and keep no state.
 */
#include "net/net_utils.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "engine/player.h"

std::string NetUtils::GetCurIp() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string last;
  for (ifaddrs* it = list; it; it = it->ifa_next) {
    // An interface can be listed without an address, and the pointer is null then.
    if (!it->ifa_addr) continue;
    char text[INET6_ADDRSTRLEN] = {};
    if (it->ifa_addr->sa_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(it->ifa_addr)->sin_addr, text, sizeof text);
    } else if (it->ifa_addr->sa_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(it->ifa_addr)->sin6_addr, text, sizeof text);
    } else {
      continue;
    }
    // Overwritten at each match, so the last listed address wins, loopback included.
    last = text;
  }
  freeifaddrs(list);
  return last;
}

int32_t NetUtils::GetCurNetReachability() {
  engine::Player* player = engine::Player::Current();
  return player ? static_cast<int32_t>(player->application().internetReachability()) : 0;
}
