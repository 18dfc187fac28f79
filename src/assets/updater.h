#pragma once
// Brings the device's content up to date before anything loads it: copies the
// packaged content into the update folder when the package is newer, reads
// the server's version list, fetches the files that differ (asking first on a
// carrier network), merges them into the packed file and then queues
// UpdateSuccess and StartApp. Text and progress go to `listener`, prompts go
// out as events; the updater removes its own scene object when done.
#include <string>
#include <vector>

#include "assets/network_monitor.h"
#include "assets/vfile.h"
#include "engine/component.h"
#include "engine/delegate.h"

class IEventData;

namespace vesk {

class Downloader;

// Receives the update's text and progress (the update view).
class IUpdater {
 public:
  virtual ~IUpdater() = default;
  virtual void OnStart() = 0;
  virtual void OnMessage(const std::string& msg) = 0;
  virtual void OnProgress(float progress) = 0;
  virtual void OnVersion(const std::string& ver) = 0;
  virtual void OnClear() = 0;
};

// The release folder of the server for a platform profile.
std::string GetPlatformForAssetBundles(engine::RuntimePlatform platform);
// Where the packaged assets are read from: "file://" + the packaged folder.
std::string PackagedAssetsAddress();

class Updater final : public engine::Behaviour, public IUpdater, public INetworkMonitorListener {
 public:
  enum class Step { Wait = 0, Copy = 1, Coping = 2, Versions = 3, Prepared = 4, Download = 5 };

  static Updater* Instance() { return _instance; }

  // Scene settings.
  std::string baseURL;  // ends with "/"; the setting "baseURL", by default the resource server
  bool enableVFS = true;
  bool development = false;
  std::string ForceUpdateVersionFileName = "gameversion.txt";
  bool openAppCheck = false;
  // Seconds the server's version list may take before the update fails with
  // UpdateFail; the setting "versionListTimeout" (15 by default).
  int versionListTimeout = 15;
  IUpdater* listener = nullptr;

  Updater();
  const char* TypeName() const override { return "vesk.Updater"; }
  Step step() const { return _step; }
  const std::vector<VFile>& versions() const { return _versions; }

  void Init();

  void OnStart() override;
  void OnMessage(const std::string& msg) override;
  void OnProgress(float progress) override;
  void OnVersion(const std::string& ver) override;
  // Forgets the downloaded data and deletes the update folder.
  void OnClear() override;
  void OnReachablityChanged(engine::NetworkReachability reachability) override;

  void Awake() override;
  void OnApplicationFocus(bool focused) override;
  void OnDestroy() override;

 private:
  void StartUpdate();
  void StartCheckAppVersion();
  void RestartUpdate();
  void StopChecking();
  engine::Routine Checking();
  engine::Routine RequestCopy();
  engine::Routine UpdateCopy(std::vector<VFile> versions, std::string basePath);
  engine::Routine RequestVersions();
  // Runs `routine` as the check's current step, so that stopping the check stops it too.
  engine::RoutineHandle RunStep(engine::Routine routine);
  void PrepareDownloads();
  // Makes the update folder hold the pending list `versions` (the server's,
  // not yet installed) and nothing else, then installs it as the folder's list.
  // False when that cannot be done now; with `reportFailure`, DickFull (the
  // storage refused the bytes) or UpdateFail is queued.
  bool InstallPending(const std::vector<VFile>& versions, bool reportFailure);
  // An earlier launch fetched a list and was interrupted: finishes it when
  // every file it names is already here.
  void FinishInterruptedUpdate();
  // Leftovers of writes cut short by a kill: never part of the content.
  void RemoveInterruptedWrites() const;
  std::string PendingPath() const;
  void AddDownload(const VFile& item);
  std::string GetDownloadURL(const std::string& filename) const;
  void OnUpdate(int64_t received, int64_t total, int64_t speed);
  void OnComplete();
  void UpdateFinish();
  void OnRetryUpdate(const std::shared_ptr<IEventData>& event);
  void OnDownloadWithOutWifi(const std::shared_ptr<IEventData>& event);

  static Updater* _instance;

  Step _step = Step::Wait;
  Downloader* _downloader = nullptr;
  NetworkMonitor* _monitor = nullptr;
  std::string _platform;
  std::string _savePath;
  std::vector<VFile> _versions;
  bool _inited = false;
  bool _reachabilityChanged = false;
  bool _refetchedPackedFile = false;  // the whole packed file came and was checked against the list
  engine::RoutineHandle _checking;
  engine::RoutineHandle _checkStep;
  engine::Delegate<void(const std::shared_ptr<IEventData>&)> _onRetryUpdate;
  engine::Delegate<void(const std::shared_ptr<IEventData>&)> _onDownloadWithOutWifi;
};

}  // namespace vesk
