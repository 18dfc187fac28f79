#pragma once
// IOSNativeHelper: the scripts' set of iOS device services. This build has no
// iOS side, so every operation gives the fixed answer of a device without
// one; on the desktop (and editor) profile Copy and Paste use the desktop
// clipboard instead, so copy-and-paste flows can be tried.
#include <string>

// Screen orientations as the platform numbers them.
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4 };

class IOSNativeHelper {
 public:
  static bool IsAppInstalled(const std::string& packageName) { return false; }
  static void OpenSettingIOS() {}
  static void OpenNotifycationSetting() {}
  static void OpenAppStoreRate(const std::string& url) {}
  static bool IsNotificationPermissionOpen() { return true; }
  static void ShowRateUsViewController(const std::string& url, const std::string& title, const std::string& message,
                                       const std::string& rateText, const std::string& laterText,
                                       const std::string& noText, const std::string& objectName) {}
  static void ShowPrivacy(const std::string& title, const std::string& message, const std::string& linkTitle,
                          const std::string& linkUrl, const std::string& agreeTitle, const std::string& cancelTitle,
                          const std::string& objectName) {}
  // The installed application's version text.
  static std::string GetVersionName();
  static int GetVersionCode() { return -1; }
  // From the screen's shape: landscape when it is at least as wide as tall.
  static ScreenOrientation GetScreenOrientation();
  static bool NeedTrackingAuthorization() { return false; }
  static int ATTStatus() { return -1; }
  static void RequestTrackingAuthorization(const std::string& objectName) {}
  static void Copy(const std::string& text);
  static std::string Paste();
  static bool IOSSAvailableFourteenFive() { return false; }
};
