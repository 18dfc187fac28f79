/*
 * Answers questions about the device through one process-wide source, the desktop one unless
 * another has been set. The desktop id is read from a machine id file, salted, hashed and written
 * as hex, and a failure at any of these steps gives an empty id rather than an error. Copied text
 * goes to the clipboard module instead.
 */
#include "services/device_info.h"

#include <openssl/evp.h>
#include <sys/utsname.h>

#include <fstream>

#include "services/clipboard.h"
#include "util/log_utils.h"

namespace {

// The null check runs on every call, not just the first, so storing null through UseSource brings
// the desktop source back at the next question.
std::shared_ptr<IDeviceInfoSource>& Source() {
  static std::shared_ptr<IDeviceInfoSource> source;
  if (!source) source = std::make_shared<DesktopDeviceInfo>();
  return source;
}

std::string ReadMachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    if (in >> id && !id.empty()) return id;
  }
  return {};
}

}  // namespace

std::string DesktopDeviceInfo::HashMachineId(const std::string& machineId) {
  if (machineId.empty()) return {};
  std::string input = std::string(kSalt) + machineId;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!EVP_Digest(input.data(), input.size(), digest, &len, EVP_sha256(), nullptr)) return {};
  static const char* hex = "0123456789abcdef";
  std::string out;
  // High nibble first: byte 0x3f adds "3f", so the 32 digest bytes become 64 characters.
  for (unsigned int i = 0; i < len; ++i) {
    out += hex[digest[i] >> 4];
    out += hex[digest[i] & 15];
  }
  return out;
}

std::string DesktopDeviceInfo::getUniquePsuedoID() {
  std::string id = HashMachineId(ReadMachineId());
  if (id.empty()) LogUtils::LogWarning("no machine id on this machine; the device id is empty");
  return id;
}

std::string DesktopDeviceInfo::GetAndroidVersionString() {
  utsname name{};
  if (::uname(&name) != 0) return {};
  return std::string(name.sysname) + " " + name.release;
}

std::string DeviceIdUtils::GetDeviceId() {
  std::string id = Source()->getUniquePsuedoID();
  LogUtils::Log("android DeviceId:{0}", id);
  return id;
}

void DeviceIdUtils::UseSource(std::shared_ptr<IDeviceInfoSource> source) { Source() = std::move(source); }

std::string DeviceVersionUtils::GetAndoridVersionString() { return Source()->GetAndroidVersionString(); }

void ClipBoardUtils::CopyTextToClipboard(const std::string& text) {
  if (clipboard::Available()) clipboard::SetText(text);
}
