#pragma once
// Device facts for the scripts. On a phone they come from the app's own
// platform-side classes; here from a source behind IDeviceInfoSource, the
// desktop one unless replaced.
#include <memory>
#include <string>

class IDeviceInfoSource {
 public:
  virtual ~IDeviceInfoSource() = default;
  // A device id stable across runs on one device.
  virtual std::string getUniquePsuedoID() = 0;
  virtual std::string GetAndroidVersionString() = 0;
};

// The desktop source: the device id is a salted SHA-256 of the machine id
// (/etc/machine-id), so it is stable on one machine and reveals nothing
// about it; the version is the kernel's name and release (uname).
class DesktopDeviceInfo final : public IDeviceInfoSource {
 public:
  static constexpr const char* kSalt = "bramblecrest/device-id/v1";
  std::string getUniquePsuedoID() override;
  std::string GetAndroidVersionString() override;
  // Hex SHA-256 of salt + machine id; "" when the machine id is empty.
  static std::string HashMachineId(const std::string& machineId);
};

class DeviceIdUtils {
 public:
  // Logs "android DeviceId:" and the answer, and returns it unchanged.
  static std::string GetDeviceId();
  // Which source answers (null restores the desktop one).
  static void UseSource(std::shared_ptr<IDeviceInfoSource> source);
};

class DeviceVersionUtils {
 public:
  static std::string GetAndoridVersionString();
};

class ClipBoardUtils {
 public:
  static void Init() {}
  // The desktop clipboard on the desktop and editor profiles; nothing on a phone profile.
  static void CopyTextToClipboard(const std::string& text);
};
