#pragma once
// Device answers chosen by the test, as the phone's side would give them.
#include "services/device_info.h"

class FakeDeviceInfo final : public IDeviceInfoSource {
 public:
  std::string getUniquePsuedoID() override { return id; }
  std::string GetAndroidVersionString() override { return version; }
  std::string id = "a1b2c3-phone";
  std::string version = "Android 13";
};
