/*
 * Fills in a device description for a platform: the two phone cases return fixed values at once,
 * while every other platform falls out of the switch and asks the host system.
 */
#include "engine/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace engine {
namespace {

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(' ', colon + 1));
    }
  return "unknown processor";
}

}  // namespace

SystemInfo SystemInfo::For(RuntimePlatform platform) {
  SystemInfo s;
  switch (platform) {
    case RuntimePlatform::Android:
      s = {"Google Pixel 7", "Pixel 7", "Android OS 13 / API-33", "ARM64 FP ASIMD AES", 8, 2850, 7680,
           "Mali-G710", "ARM", 2048, true};
      return s;
    case RuntimePlatform::IOS:
      s = {"iPhone14,5", "iPhone", "iOS 16.4", "arm64e", 6, 3230, 3840, "Apple A15 GPU", "Apple", 2048, true};
      return s;
    case RuntimePlatform::Desktop:
    case RuntimePlatform::Editor:
      break;
  }
  utsname u{};
  uname(&u);
  s.deviceModel = std::string(u.machine) + " PC";
  char host[256] = {};
  // The size passed leaves the last zero byte of host untouched, so even a name cut short stays
  // terminated.
  s.deviceName = gethostname(host, sizeof host - 1) == 0 ? host : "desktop";
  s.operatingSystem = std::string(u.sysname) + " " + u.release;
  s.processorType = CpuModel();
  s.processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const long pages = sysconf(_SC_PHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  // Dividing by 1024 before multiplying keeps the product small: 4194304 pages of 4096 bytes give
  // 4096 * 4096 / 1024 = 16384 MiB. A failed sysconf returns -1, which yields 0.
  s.systemMemorySize = pages > 0 && pageSize > 0 ? static_cast<int>((pages / 1024) * pageSize / 1024) : 0;
  s.graphicsDeviceName = "SDL software renderer";
  s.graphicsDeviceVendor = "SDL";
  s.graphicsMemorySize = 512;
  return s;
}

}  // namespace engine
