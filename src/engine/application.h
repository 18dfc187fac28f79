#pragma once
// The application as the platform sees it: which platform profile it runs as,
// its folders, background and sleep switches, quitting, URLs and reachability.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class RuntimePlatform { Desktop, Android, IOS, Editor };
// "desktop", "android", "ios" or "editor".
bool ParsePlatform(std::string_view text, RuntimePlatform* out);
const char* PlatformName(RuntimePlatform p);

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrierDataNetwork = 1, ReachableViaLocalAreaNetwork = 2 };

inline constexpr int kSleepTimeoutNeverSleep = -1;
inline constexpr int kSleepTimeoutSystem = -2;

struct AppFolders {
  std::string data;             // the package data folder (read-only)
  std::string streamingAssets;  // the packaged assets folder (read-only)
  std::string persistent;       // writable, kept between launches
};

class Application {
 public:
  Application(RuntimePlatform platform, AppFolders folders, std::string version);

  RuntimePlatform platform() const { return platform_; }
  bool isMobilePlatform() const { return platform_ == RuntimePlatform::Android || platform_ == RuntimePlatform::IOS; }
  bool isEditor() const { return platform_ == RuntimePlatform::Editor; }

  const std::string& dataPath() const { return folders_.data; }
  const std::string& streamingAssetsPath() const { return folders_.streamingAssets; }
  const std::string& persistentDataPath() const { return folders_.persistent; }
  // The update folder: persistent folder + "/DLC/".
  std::string updatePath() const { return folders_.persistent + "/DLC/"; }

  bool runInBackground() const { return runInBackground_; }
  void SetRunInBackground(bool v) { runInBackground_ = v; }
  int sleepTimeout() const { return sleepTimeout_; }
  void SetSleepTimeout(int v) { sleepTimeout_ = v; }

  // Asks the player to end after the current frame.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  bool isFocused() const { return focused_; }
  void SetFocused(bool f) { focused_ = f; }

  // Opens a web address in the desktop's browser; only http and https.
  bool OpenURL(const std::string& url);

  // Desktop: a non-loopback interface that is up counts as a local network.
  NetworkReachability internetReachability() const;
  // Tests and tools replace the measured value; nullopt restores it.
  void SetReachabilityOverride(std::optional<NetworkReachability> value) { reachabilityOverride_ = value; }

  // The installed application's version text.
  const std::string& version() const { return version_; }
  void SetVersion(std::string v) { version_ = std::move(v); }

 private:
  RuntimePlatform platform_;
  AppFolders folders_;
  std::string version_;
  bool runInBackground_ = false;
  int sleepTimeout_ = kSleepTimeoutSystem;
  bool quitRequested_ = false;
  bool focused_ = true;
  std::optional<NetworkReachability> reachabilityOverride_;
};

}  // namespace engine
