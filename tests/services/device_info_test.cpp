/*
 * Checks the device id, the system version and the clipboard as seen by the game's helpers. A fake
 * source stands for the phone, and the desktop answers come from the machine the test runs on, so
 * those checks look at the form and stability of the values and not at fixed texts.
 */
#include "services/device_info.h"

#include <mutex>
#include <fstream>
#include <set>

#include "engine/log.h"
#include "fake_device_info.h"
#include "service_fixture.h"
#include "services/clipboard.h"
#include "services/ios_native_helper.h"

namespace {

using DeviceInfoTest = ServiceFixture;

TEST_F(DeviceInfoTest, DeviceIdIsPassedOnUnchangedAndLogged) {
  auto fake = std::make_shared<FakeDeviceInfo>();
  // One source serves both helpers: installing it here also changes the version text read below.
  DeviceIdUtils::UseSource(fake);
  std::vector<std::string> lines;
  std::mutex lock;
  int id = engine::platform_log::AddListener([&](engine::LogLevel, std::string_view l) {
    std::lock_guard<std::mutex> g(lock);
    lines.emplace_back(l);
  });
  EXPECT_EQ(DeviceIdUtils::GetDeviceId(), "a1b2c3-phone");
  EXPECT_EQ(DeviceVersionUtils::GetAndoridVersionString(), "Android 13");
  // Removed before lines and lock go out of scope, because the listener refers to both.
  engine::platform_log::RemoveListener(id);
  DeviceIdUtils::UseSource(nullptr);
  bool logged = false;
  for (const auto& l : lines) logged = logged || l.find("android DeviceId:a1b2c3-phone") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(DeviceInfoTest, DesktopIdIsStableSaltedAndRevealsNotTheMachineId) {
  std::string a = DeviceIdUtils::GetDeviceId();
  EXPECT_EQ(DeviceIdUtils::GetDeviceId(), a) << "stable across calls and runs";
  std::string machineId;
  std::ifstream("/etc/machine-id") >> machineId;
  // The file may be absent or empty on some systems. The comparison is then skipped, and the fixed
  // ids below still test the hash.
  if (!machineId.empty()) {
    EXPECT_EQ(a, DesktopDeviceInfo::HashMachineId(machineId));
    EXPECT_EQ(a.find(machineId), std::string::npos);
  }
  // Different machines, different ids; the salt matters.
  std::set<std::string> ids{DesktopDeviceInfo::HashMachineId("3d1219c7c4c5404aaa1f6d2a48adfda4"),
                            DesktopDeviceInfo::HashMachineId("3d1219c7c4c5404aaa1f6d2a48adfda5")};
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids.begin()->size(), 64u);
  // The plain SHA-256 of a machine id (here of "x") is not what we hand out.
  EXPECT_NE(DesktopDeviceInfo::HashMachineId("x"),
            "2d711642b726b04401627ca9fbac32f5c8530fb1903cc4db02258717921a4881");
  // An empty id gives an empty result and not the hash of the salt alone, which would be the same
  // on every such machine.
  EXPECT_EQ(DesktopDeviceInfo::HashMachineId(""), "");
}

TEST_F(DeviceInfoTest, DesktopVersionIsTheKernelNameAndRelease) {
  std::string v = DeviceVersionUtils::GetAndoridVersionString();
  // Searching backwards from position 0 tests for a prefix. "Linux " has 6 characters, so a longer
  // text means that a release follows it.
  EXPECT_EQ(v.rfind("Linux ", 0), 0u) << v;
  EXPECT_GT(v.size(), 6u);
}

TEST_F(DeviceInfoTest, ClipBoardUtilsCopiesOnTheDesktopOnly) {
  ClipBoardUtils::Init();
  ClipBoardUtils::CopyTextToClipboard("desktop copy");
  EXPECT_EQ(IOSNativeHelper::Paste(), "desktop copy");
  // The clipboard text outlives the change of player. The copy made as Android must leave it
  // alone, so the first text is still there at the end.
  MakePlayer(engine::RuntimePlatform::Android);
  ClipBoardUtils::CopyTextToClipboard("phone copy");
  MakePlayer(engine::RuntimePlatform::Desktop);
  EXPECT_EQ(clipboard::GetText(), "desktop copy");
}

}  // namespace
