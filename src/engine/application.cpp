/*
 * Maps platforms to and from their names, and gives the application its link opening and network
 * state through POSIX calls. Both platform lookups share one table, so a new platform needs a
 * single row there.
 */
#include "engine/application.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/log.h"

extern char** environ;

namespace engine {

namespace {
constexpr std::pair<RuntimePlatform, const char*> kPlatformNames[] = {
    {RuntimePlatform::Desktop, "desktop"},
    {RuntimePlatform::Android, "android"},
    {RuntimePlatform::IOS, "ios"},
    {RuntimePlatform::Editor, "editor"},
};
}  // namespace

// Matches exactly; on failure out is not written.
bool ParsePlatform(std::string_view text, RuntimePlatform* out) {
  for (auto [p, name] : kPlatformNames) {
    if (text == name) {
      *out = p;
      return true;
    }
  }
  return false;
}

// A value without a row in the table falls back to "desktop".
const char* PlatformName(RuntimePlatform p) {
  for (auto [q, name] : kPlatformNames)
    if (q == p) return name;
  return "desktop";
}

Application::Application(RuntimePlatform platform, AppFolders folders, std::string version)
    : platform_(platform), folders_(std::move(folders)), version_(std::move(version)) {}

bool Application::OpenURL(const std::string& url) {
  if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
    platform_log::Write(LogLevel::Warning, "OpenURL: refusing a non-web address");
    return false;
  }
  // No shell: the address is one argument of xdg-open, whatever it holds.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    platform_log::Write(LogLevel::Warning, "OpenURL: no browser opener on this desktop");
    return false;
  }
  // True means the opener was started, not that a page opened.
  return true;
}

NetworkReachability Application::internetReachability() const {
  if (reachabilityOverride_) return *reachabilityOverride_;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    // getifaddrs may list an interface with no address; it does not count.
    if (!a->ifa_addr) continue;
    unsigned flags = a->ifa_flags;
    // Loopback is left out because it runs even with no network.
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) up = true;
  }
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

}  // namespace engine
