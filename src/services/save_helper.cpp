/*
 * Serves keyed saves from a cache of files under the player's save folder, and moves those files
 * to and from cloud storage in batches. Init must succeed first; the first use of a file loads it,
 * edits stay in memory, and SaveAllData puts them on disk. A batch starts on the main thread, its
 * listener counts completions under a lock on other threads, and the last success or first error
 * is queued back to the main thread. Downloads land in "_temp" files and are all checked there
 * before they replace saves. At most one download and one upload batch are current at a time.
 */
#include "services/save_helper.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

#include "app/app_behaviour.h"
#include "engine/player.h"
#include "engine/prefs.h"
#include "services/desktop_cos_manager.h"
#include "services/save_file.h"
#include "util/log_utils.h"

namespace fs = std::filesystem;

namespace {

// One cloud batch. Its transfers report on other threads; what they change
// is guarded by `lock`, everything else is set before the first transfer
// starts and then read on the main thread only.
struct Batch {
  std::mutex lock;
  size_t total = 0;     // guarded by lock
  size_t finished = 0;  // guarded by lock
  bool failed = false;  // guarded by lock
  engine::Handle<AppBehaviour> host;
  std::vector<std::string> files;    // the local save files, in list order
  SaveHelper::FinishCallback callback;  // main thread only
};

// Both the batch and its manager are held here: the batch pointer tells a current report from an
// outdated one, and destroying the manager ends its transfers.
struct State {
  bool initialised = false;
  std::string folder;
  std::map<std::string, std::unique_ptr<savedata::SaveFile>> files;
  std::shared_ptr<Batch> download, upload;
  std::unique_ptr<ICosManager> downloadCos, uploadCos;
  CosManagerFactory factory = DesktopFactory;

  static std::unique_ptr<ICosManager> DesktopFactory(const std::string& endPoint) {
    return std::make_unique<DesktopCosManager>(endPoint);
  }
};

// Main thread only.
State& S() {
  static State state;
  return state;
}

// Returns the reason a name is refused, or an empty text when it is acceptable. "slot1/data"
// passes, while "slot1/../data" is refused so that a name cannot lead out of the save folder.
std::string NameError(const std::string& file) {
  if (file.empty()) return "empty save file name";
  // The file system ends a name at NUL: two names differing after it would share one file.
  if (file.find('\0') != std::string::npos) return "save file name may not hold a NUL byte";
  fs::path p(file);
  if (p.is_absolute() || file.find('\\') != std::string::npos)
    return "save file name \"" + file + "\" must be relative to the save folder";
  for (const auto& part : p)
    if (part == "." || part == "..") return "save file name \"" + file + "\" may not hold . or .. parts";
  return {};
}

// A save killed mid-write leaves its "<name>.tmp<pid>" behind; a writer that
// is still alive (another player on the same folder) keeps its own.
void RemoveStaleTemporaryFiles(const std::string& folder) {
  std::error_code ec;
  // The scan is recursive because save names may contain subfolders. An error while stepping ends
  // the scan quietly, since this cleanup is not needed for saving.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // The last ".tmp" counts: "data.tmp123" has it at 4, leaving the digits "123". A name that
    // ends right after ".tmp" holds no process id and is skipped.
    size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at + 4 == name.size()) continue;
    std::string digits = name.substr(at + 4);
    // Nine digits at most keep the number within a 32-bit pid_t and keep stol from throwing.
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    // Signal 0 delivers nothing and only tests whether the process exists. ESRCH means it is gone;
    // another error, such as lacking permission to signal it, means the writer may be alive, so
    // its file stays.
    if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
      std::error_code removeError;
      if (fs::remove(it->path(), removeError))
        LogUtils::LogWarning("SaveHelper: removed {0}, left by a save that did not finish", it->path().string());
    }
  }
}

// The way to a file's values for all keyed reads and writes. The returned pointer belongs to the
// cache and dies when the entry is erased by Init, RecoverFromFile, DeleteFile or a finished
// download, so callers use it at once and do not keep it.
ServiceResult<savedata::SaveFile*> Cached(const std::string& file) {
  using R = ServiceResult<savedata::SaveFile*>;
  State& s = S();
  if (!s.initialised) return R::Fail("SaveHelper.Init has not been called");
  if (std::string error = NameError(file); !error.empty()) return R::Fail(error);
  auto it = s.files.find(file);
  if (it != s.files.end()) return it->second.get();
  auto saveFile = std::make_unique<savedata::SaveFile>(s.folder + "/" + file);
  // A file that fails to load is not cached. The next call tries again, and SaveAllData cannot
  // replace the unreadable file with an empty one.
  if (ServiceStatus loaded = saveFile->Load(); !loaded.ok()) return R::Fail(loaded.error());
  savedata::SaveFile* raw = saveFile.get();
  s.files.emplace(file, std::move(saveFile));
  return raw;
}

bool ReadBytes(const std::string& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream buf;
  buf << in.rdbuf();
  *out = buf.str();
  return !in.bad();
}

// Hands work from a reporting thread to the host's queue for the main thread. If the host is gone,
// the action is dropped.
void Post(const std::shared_ptr<Batch>& batch, Action action) {
  if (AppBehaviour* host = batch->host.Get()) host->QueueAction(std::move(action));
}

// Main thread: ends the batch when it is still the current one of its kind.
void Report(const std::shared_ptr<Batch>& batch, bool ok) {
  // The caller must pass its own reference, not the one in State, because that one is cleared here
  // while the batch is still needed. A late report from a replaced batch matches neither slot and
  // is ignored, callback included.
  State& s = S();
  if (batch == s.download) {
    s.downloadCos.reset();
    s.download.reset();
  } else if (batch == s.upload) {
    s.uploadCos.reset();
    s.upload.reset();
  } else {
    return;
  }
  // The slot is already empty by now, so the callback may start a new batch of the same kind.
  SaveHelper::FinishCallback callback = std::move(batch->callback);
  batch->callback = nullptr;
  if (callback) callback(ok);
}

// Main thread: every temporary file has arrived. All of them are checked
// before any save file is replaced, so a bad download changes nothing.
void CommitDownload(const std::shared_ptr<Batch>& batch) {
  // A replaced batch must stop before touching any file, as its successor may be downloading to
  // the same temporary names.
  if (batch != S().download) return;
  // The bytes are kept from the check to the write, so what is stored is exactly what was parsed.
  std::vector<std::string> contents(batch->files.size());
  for (size_t i = 0; i < batch->files.size(); ++i) {
    std::string temp = SaveHelper::OnDiskPath(batch->files[i]) + "_temp";
    if (!ReadBytes(temp, &contents[i])) {
      LogUtils::LogError("downloaded save {0} cannot be read", temp);
      return Report(batch, false);
    }
    if (ServiceResult<savedata::Values> parsed = savedata::Parse(contents[i]); !parsed.ok()) {
      LogUtils::LogError("downloaded save {0} is kept aside, not used: {1}", temp, parsed.error());
      return Report(batch, false);
    }
  }
  for (size_t i = 0; i < batch->files.size(); ++i) {
    std::string onDisk = SaveHelper::OnDiskPath(batch->files[i]);
    std::string temp = onDisk + "_temp";
    LogUtils::Log("移动临时文件:{0},到正式存档:{1}", temp, onDisk);
    if (!engine::WriteFileAtomically(onDisk, contents[i])) return Report(batch, false);
    std::error_code ec;
    fs::remove(temp, ec);
    // The cached copy holds the old values; the next use reads the new file.
    S().files.erase(batch->files[i]);
  }
  Report(batch, true);
}

// One instance serves every transfer of a batch. The counter and the failed flag together let at
// most one action be posted per batch.
class BatchListener final : public ITransferListener {
 public:
  BatchListener(std::shared_ptr<Batch> batch, bool download) : batch_(std::move(batch)), download_(download) {}

  void OnSuccess(const std::string&) override {
    {
      std::lock_guard<std::mutex> guard(batch_->lock);
      // With three transfers, the first two successes return here and the third goes on. After a
      // failure the count no longer matters.
      if (batch_->failed || ++batch_->finished != batch_->total) return;
    }
    // The action captures this shared pointer rather than the listener, so the batch stays alive
    // until the queue runs it, even if the manager and listener are gone.
    std::shared_ptr<Batch> batch = batch_;
    if (download_) Post(batch, [batch] { CommitDownload(batch); });
    else Post(batch, [batch] { Report(batch, true); });
  }

  void OnError(const std::string& fileName, const std::string& message) override {
    {
      std::lock_guard<std::mutex> guard(batch_->lock);
      // Only the first error is logged and posted. This also silences the errors that unfinished
      // transfers give when Report destroys their manager.
      if (batch_->failed) return;
      batch_->failed = true;
    }
    LogUtils::LogWarning("cloud transfer of {0} failed: {1}", fileName, message);
    std::shared_ptr<Batch> batch = batch_;
    Post(batch, [batch] { Report(batch, false); });
  }

 private:
  std::shared_ptr<Batch> batch_;
  bool download_;
};

// The checks both kinds of batch share; a refused batch reports false at once.
std::shared_ptr<Batch> OpenBatch(const std::vector<std::string>& localFiles,
                                 const std::vector<std::string>& remotePaths, SaveHelper::FinishCallback callback) {
  // Uses the callback by reference, so every refusal has to come before the callback is moved into
  // the batch below.
  auto refuse = [&](const std::string& why) -> std::shared_ptr<Batch> {
    LogUtils::LogError("cloud transfer refused: {0}", why);
    if (callback) callback(false);
    return nullptr;
  };
  if (!S().initialised) return refuse("SaveHelper.Init has not been called");
  // Files and remote paths are paired by index; surplus remote paths are ignored.
  if (remotePaths.size() < localFiles.size()) return refuse("fewer remote paths than save files");
  for (const std::string& file : localFiles)
    if (std::string error = NameError(file); !error.empty()) return refuse(error);
  AppBehaviour* host = AppBehaviour::Instance();
  if (!host) return refuse("no application host to finish the transfer on");
  auto batch = std::make_shared<Batch>();
  // Set before any transfer starts, so an early success cannot complete a batch that still has
  // transfers to start.
  batch->total = localFiles.size();
  batch->host = host;
  batch->files = localFiles;
  batch->callback = std::move(callback);
  return batch;
}

}  // namespace

ServiceStatus SaveHelper::Init() {
  State& s = S();
  // Edits not yet written are discarded. The flag goes down too, so if a step below fails, later
  // calls are refused instead of using a half-prepared folder.
  s.files.clear();
  s.initialised = false;
  engine::Player* player = engine::Player::Current();
  if (!player) return ServiceStatus::Fail("SaveHelper.Init needs a running player");
  s.folder = player->application().persistentDataPath() + "/SaveData";
  std::error_code ec;
  fs::create_directories(s.folder, ec);
  if (ec) return ServiceStatus::Fail("cannot make the save folder " + s.folder + ": " + ec.message());
  RemoveStaleTemporaryFiles(s.folder);
  s.initialised = true;
  return {};
}

// Empty before Init and for a refused name; whether the file exists is not checked.
std::string SaveHelper::OnDiskPath(const std::string& file) {
  if (!S().initialised || !NameError(file).empty()) return {};
  return S().folder + "/" + file;
}

ServiceStatus SaveHelper::SaveString(const std::string& key, const std::string& value, const std::string& file) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceStatus::Fail(cached.error());
  // Changes memory only, and replaces a number stored under the same key.
  cached.value()->values()[key] = value;
  return {};
}

ServiceStatus SaveHelper::SaveNumber(const std::string& key, double value, const std::string& file) {
  // JSON cannot express NaN or infinity. The library would write null, and Parse would then refuse
  // the entire file at the next load.
  if (!std::isfinite(value)) return ServiceStatus::Fail("cannot save " + key + ": not a finite number");
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceStatus::Fail(cached.error());
  cached.value()->values()[key] = value;
  return {};
}

ServiceResult<std::string> SaveHelper::GetString(const std::string& key, const std::string& file,
                                                 const std::string& def) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceResult<std::string>::Fail(cached.error());
  auto& values = cached.value()->values();
  auto it = values.find(key);
  if (it == values.end()) return def;
  const auto* text = std::get_if<std::string>(&it->second);
  // A key that holds a number gives the default, not the number as text; GetNumber treats texts
  // the same way.
  return text ? *text : def;
}

ServiceResult<double> SaveHelper::GetNumber(const std::string& key, const std::string& file, double def) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceResult<double>::Fail(cached.error());
  auto& values = cached.value()->values();
  auto it = values.find(key);
  if (it == values.end()) return def;
  const auto* number = std::get_if<double>(&it->second);
  return number ? *number : def;
}

ServiceResult<bool> SaveHelper::HaveData(const std::string& key, const std::string& file) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceResult<bool>::Fail(cached.error());
  return cached.value()->values().count(key) > 0;
}

ServiceStatus SaveHelper::DeleteData(const std::string& key, const std::string& file) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceStatus::Fail(cached.error());
  cached.value()->values().erase(key);
  return {};
}

// Keys come in sorted order, because the values live in a std::map.
ServiceResult<std::vector<std::string>> SaveHelper::GetKeys(const std::string& file) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceResult<std::vector<std::string>>::Fail(cached.error());
  std::vector<std::string> keys;
  for (const auto& entry : cached.value()->values()) keys.push_back(entry.first);
  return keys;
}

// A file not used before is loaded first and written back as read; a missing one is written as an
// empty save.
ServiceStatus SaveHelper::SaveAllData(const std::string& file) {
  auto cached = Cached(file);
  if (!cached.ok()) return ServiceStatus::Fail(cached.error());
  return cached.value()->Write();
}

ServiceStatus SaveHelper::RecoverFromFile(const std::string& file) {
  // Drops unwritten edits, so the lookup below has to read the disk again. If that fails, nothing
  // stays cached.
  S().files.erase(file);
  auto cached = Cached(file);
  return cached.ok() ? ServiceStatus() : ServiceStatus::Fail(cached.error());
}

ServiceStatus SaveHelper::DeleteFile(const std::string& file) {
  if (!S().initialised) return ServiceStatus::Fail("SaveHelper.Init has not been called");
  if (std::string error = NameError(file); !error.empty()) return ServiceStatus::Fail(error);
  S().files.erase(file);
  std::error_code ec;
  // remove does not count a missing file as an error, so deleting twice succeeds.
  fs::remove(OnDiskPath(file), ec);
  if (ec) return ServiceStatus::Fail("cannot delete save file " + file + ": " + ec.message());
  return {};
}

ServiceResult<bool> SaveHelper::FileExists(const std::string& file) {
  if (!S().initialised) return ServiceResult<bool>::Fail("SaveHelper.Init has not been called");
  if (std::string error = NameError(file); !error.empty()) return ServiceResult<bool>::Fail(error);
  std::error_code ec;
  // Looks at the disk, not the cache: a save that exists only in memory gives false, as does a
  // folder or a failed lookup.
  return fs::is_regular_file(OnDiskPath(file), ec);
}

void SaveHelper::StartDownloadFile(const std::vector<std::string>& localFiles,
                                   const std::vector<std::string>& remotePaths, int64_t startTime,
                                   int64_t expiredTime, const std::string& secretId, const std::string& secretKey,
                                   const std::string& sessionToken, const std::string& endPoint,
                                   const std::string& bucket, FinishCallback callback) {
  // Nothing to transfer: no batch is opened and the callback is not called.
  if (localFiles.empty() || remotePaths.empty()) return;
  // Checked before the running batch is touched, so a refused request leaves that one going.
  std::shared_ptr<Batch> batch = OpenBatch(localFiles, remotePaths, std::move(callback));
  if (!batch) return;
  State& s = S();
  s.downloadCos.reset();  // the replaced batch's transfers end here
  s.download = batch;
  s.downloadCos = s.factory(endPoint);
  s.downloadCos->CreateCosService(secretId, secretKey, sessionToken, expiredTime, startTime);
  auto listener = std::make_shared<BatchListener>(batch, true);
  for (size_t i = 0; i < localFiles.size(); ++i) {
    // CommitDownload rebuilds this name, so the suffix must be the same in both places. For "a/b"
    // the folder ends in "/a" and the file is "b_temp".
    fs::path temp(OnDiskPath(localFiles[i]) + "_temp");
    LogUtils::Log("开始下载:\n远端路径:{0}\n临时文件:{1}", remotePaths[i], GetTempName(localFiles[i]));
    s.downloadCos->StartDownload(bucket, remotePaths[i], temp.parent_path().string(), temp.filename().string(),
                                 listener);
  }
}

void SaveHelper::StartUploadFile(const std::vector<std::string>& localFiles,
                                 const std::vector<std::string>& remotePaths, int64_t startTime, int64_t expiredTime,
                                 const std::string& secretId, const std::string& secretKey,
                                 const std::string& sessionToken, const std::string& endPoint,
                                 const std::string& bucket, FinishCallback callback) {
  if (localFiles.empty() || remotePaths.empty()) return;
  std::shared_ptr<Batch> batch = OpenBatch(localFiles, remotePaths, std::move(callback));
  if (!batch) return;
  State& s = S();
  // Ends the previous upload only; a download in progress has its own manager and carries on.
  s.uploadCos.reset();
  s.upload = batch;
  s.uploadCos = s.factory(endPoint);
  s.uploadCos->CreateCosService(secretId, secretKey, sessionToken, expiredTime, startTime);
  auto listener = std::make_shared<BatchListener>(batch, false);
  for (size_t i = 0; i < localFiles.size(); ++i) {
    // The file on disk is what gets sent, so edits have to be written with SaveAllData beforehand
    // to be included.
    std::string onDisk = OnDiskPath(localFiles[i]);
    LogUtils::Log("开始上传:\n本地路径:{0}\n远端路径:{1}", onDisk, remotePaths[i]);
    s.uploadCos->StartUpload(bucket, remotePaths[i], onDisk, listener);
  }
}

// Takes effect at the next batch; one already running keeps its manager. An empty factory restores
// the desktop one.
void SaveHelper::UseCosManagerFactory(CosManagerFactory factory) {
  S().factory = factory ? std::move(factory) : CosManagerFactory(State::DesktopFactory);
}
