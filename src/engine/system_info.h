#pragma once
// What the device is, as scripts ask: believable values per platform
// profile. The desktop and editor profiles report this machine (processor
// count, memory, operating system); the phone profiles report a typical
// device of that platform, since no phone is there to ask.
#include <string>

#include "engine/application.h"

namespace engine {

struct SystemInfo {
  std::string deviceModel;
  std::string deviceName;
  std::string operatingSystem;
  std::string processorType;
  int processorCount = 1;
  int processorFrequency = 0;  // MHz
  int systemMemorySize = 0;    // MiB
  std::string graphicsDeviceName;
  std::string graphicsDeviceVendor;
  int graphicsMemorySize = 0;  // MiB
  bool supportsAudio = true;

  static SystemInfo For(RuntimePlatform platform);
};

}  // namespace engine
