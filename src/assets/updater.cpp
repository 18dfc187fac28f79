#include "assets/updater.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>

#include "app/app_const.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/events.h"
#include "assets/assets.h"
#include "assets/downloader.h"
#include "assets/file_hash.h"
#include "assets/storage_errors.h"
#include "assets/version_data.h"
#include "assets/versions.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/web_request.h"
#include "net/http_helper.h"
#include "util/log_utils.h"

namespace vesk {

namespace fs = std::filesystem;

namespace {

engine::Application* App() {
  auto* player = engine::Player::Current();
  return player ? &player->application() : nullptr;
}

engine::NetworkReachability Reachability() {
  auto* app = App();
  return app ? app->internetReachability() : engine::NetworkReachability::NotReachable;
}

void Queue(uint32_t eventId) { AppMgr::EventManager()->QueueSimpleEvent(eventId); }

void QueueError(uint32_t eventId, std::string msg) {
  AppMgr::EventManager()->QueueEvent(std::make_shared<ErrorEvent>(std::move(msg), eventId));
}

// A read of `url` into the file at `path`, started; `timeout` seconds at most (0: none).
std::shared_ptr<engine::WebRequest> ReadInto(const std::string& url, const std::string& path, int timeout = 0) {
  auto request = engine::WebRequest::Get(url);
  request->SetDownloadFile(path);
  if (timeout > 0) request->SetTimeoutSeconds(timeout);
  request->Send();
  return request;
}

constexpr const char* kPackagedList = "ver.tmp";
constexpr const char* kPendingList = "ver.new";

// Deletes every file under `folder` but the top-level ones named in `keep`,
// and the folders left empty.
void RemoveAllBut(const std::string& folder, std::initializer_list<std::string_view> keep) {
  std::error_code ec;
  std::vector<fs::path> files, folders;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const fs::path& p = it->path();
    if (it->is_directory(ec)) {
      folders.push_back(p);
      continue;
    }
    const bool top = !p.lexically_relative(folder).has_parent_path();
    if (top && std::find(keep.begin(), keep.end(), p.filename().string()) != keep.end()) continue;
    files.push_back(p);
  }
  for (const fs::path& p : files) fs::remove(p, ec);
  // Deepest first, so that a folder's sub-folders are gone before it.
  std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) { return a.string().size() > b.string().size(); });
  for (const fs::path& p : folders) fs::remove(p, ec);  // fails, harmlessly, when not empty
}

// Renames and makes the rename durable (a list installed is a list kept);
// 0, or the errno of the failed rename.
int RenameDurably(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    const int failure = errno;
    LogUtils::LogError("cannot rename {0} to {1}: {2}", from, to, std::strerror(failure));
    return failure;
  }
  int dir = ::open(std::string(FolderPart(to)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

}  // namespace

Updater* Updater::_instance = nullptr;

std::string GetPlatformForAssetBundles(engine::RuntimePlatform platform) {
  switch (platform) {
    case engine::RuntimePlatform::Android: return "zr_android_release_new";
    case engine::RuntimePlatform::IOS: return "zr_ios_release";
    // The desktop player stands in for the Windows player.
    case engine::RuntimePlatform::Desktop:
    case engine::RuntimePlatform::Editor: return "zr_windows_release";
  }
  return "";
}

std::string PackagedAssetsAddress() {
  auto* app = App();
  // The packaged folder is an absolute path here, so "file://" + folder is
  // already a complete file address on every profile (the Android profile's
  // folder is a plain folder on this platform, not a package entry).
  return "file://" + (app ? app->streamingAssetsPath() : std::string());
}

Updater::Updater()
    : baseURL(AppSettings::Get("baseURL", AppConst::ResOSS())),
      versionListTimeout(AppSettings::GetInt("versionListTimeout", 15)) {}

void Updater::Awake() {
  if (_instance && _instance != this) {
    _inited = false;
    engine::Destroy(node());
    return;
  }
  _instance = this;
}

void Updater::Init() {
  // A write past the file-size limit must come back as EFBIG, which the update
  // turns into DickFull, instead of killing the game with SIGXFSZ.
  std::signal(SIGXFSZ, SIG_IGN);
  _downloader = node()->GetComponent<Downloader>();
  if (!_downloader) _downloader = node()->AddComponent<Downloader>();
  _downloader->onUpdate = [this](int64_t received, int64_t total, int64_t speed) { OnUpdate(received, total, speed); };
  _downloader->onFinished = [this] { OnComplete(); };
  _downloader->onDiskFull = [](const std::string& path) {
    LogUtils::LogError("download stopped: the disk refused the bytes of {0}", path);
    Queue(Events::DickFull);
  };
  _monitor = node()->GetComponent<NetworkMonitor>();
  if (!_monitor) _monitor = node()->AddComponent<NetworkMonitor>();
  _monitor->listener = this;

  auto* app = App();
  _savePath = util::Fmt("{0}/DLC/", app ? app->persistentDataPath() : std::string("."));
  _platform = GetPlatformForAssetBundles(app ? app->platform() : engine::RuntimePlatform::Desktop);
  _step = Step::Wait;
  Assets::updatePath = _savePath;

  _onRetryUpdate = EventHandler::Bind<&Updater::OnRetryUpdate>(this);
  _onDownloadWithOutWifi = EventHandler::Bind<&Updater::OnDownloadWithOutWifi>(this);
  AppMgr::EventManager()->AddListener(Events::RetryUpdate, _onRetryUpdate);
  AppMgr::EventManager()->AddListener(Events::RetryWithoutWifi, _onDownloadWithOutWifi);
  _inited = true;
  StartUpdate();
}

void Updater::StartUpdate() {
  LogUtils::Log("StartUpdate.Development:{0}", development ? "True" : "False");
  OnStart();
  StartCheckAppVersion();
}

void Updater::StartCheckAppVersion() {
  if (openAppCheck) {
    std::optional<std::string> text = HttpHelper::GetFromUrl(baseURL + ForceUpdateVersionFileName);
    if (!text || text->empty()) {
      Queue(Events::UpdateFail);
      return;
    }
    std::optional<VersionData> data = VersionData::Parse(*text);
    if (!data) {
      LogUtils::LogError("{0}{1} is not an application-version record", baseURL, ForceUpdateVersionFileName);
      Queue(Events::UpdateFail);
      return;
    }
    const std::string installed = App() ? App()->version() : std::string();
    LogUtils::Log("AppVerision:{0},VersionDataVersion:{1}", installed, data->Name);
    if (installed != data->Name && data->ForceUpdate) {
      QueueError(Events::NeedUpdateApp, data->DownloadUrl);
      return;
    }
  }
  StopChecking();
  _checking = StartRoutine(Checking());
}

void Updater::StopChecking() {
  if (_checkStep) _checkStep.Stop();
  if (_checking) _checking.Stop();
  _checkStep = {};
  _checking = {};
}

engine::RoutineHandle Updater::RunStep(engine::Routine routine) {
  _checkStep = StartRoutine(std::move(routine));
  return _checkStep;
}

engine::Routine Updater::Checking() {
  std::error_code ec;
  fs::create_directories(_savePath, ec);
  RemoveInterruptedWrites();
  if (_step == Step::Wait) {
    enableVFS = true;
    _step = Step::Copy;
  }
  if (_step == Step::Copy) co_await RunStep(RequestCopy());
  if (_step == Step::Coping) {
    co_await RunStep(UpdateCopy(Versions::LoadVersions(_savePath + kPackagedList, false), PackagedAssetsAddress() + "/"));
    _step = Step::Versions;
  }
  if (_step == Step::Versions) co_await RunStep(RequestVersions());
  if (_step == Step::Prepared) {
    OnMessage("正在检查版本信息...");
    if (_downloader->downloads().empty()) {
      OnComplete();
    } else if (_downloader->size() > 0 && Reachability() == engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
      // The download waits for the player's consent: the prompt's confirm triggers RetryWithoutWifi.
      QueueError(Events::RetryNotInWifi,
                 util::Fmt("将使用移动网络进行内容更新，总计需要下载 {0} 内容", Downloader::GetDisplaySize(_downloader->size())));
    } else {
      _downloader->StartDownload();
      _step = Step::Download;
    }
  }
}

engine::Routine Updater::RequestCopy() {
  LogUtils::Log("Request Copy");
  const int32_t v1 = Versions::LoadVersion(_savePath + Versions::Filename);
  const std::string tmp = _savePath + kPackagedList;
  auto request = ReadInto(PackagedAssetsAddress() + "/" + Versions::Filename, tmp);
  co_await *request;
  Step next = Step::Versions;
  if (request->error().empty()) {
    const int32_t v2 = Versions::LoadVersion(tmp);
    LogUtils::Log("V1:{0},V2:{1}", v1, v2);
    if (v1 < v2) next = Step::Coping;
    else Versions::LoadVersions(tmp, false);
  } else {
    LogUtils::LogWarning("no packaged version list: {0}", request->error());
  }
  std::error_code ec;
  if (next != Step::Coping) fs::remove(tmp, ec);
  _step = next;
}

engine::Routine Updater::UpdateCopy(std::vector<VFile> versions, std::string basePath) {
  for (const VFile& item : versions) LogUtils::Log("UpdateCopy:{0}", item.name);
  std::error_code ec;
  if (versions.empty()) {
    // An unreadable packaged list names nothing to copy, and must not empty the folder.
    fs::remove(_savePath + kPackagedList, ec);
    co_return;
  }
  // The package is newer than anything the update folder holds: all of that
  // goes, so that no file of another version is served beside the copy.
  RemoveAllBut(_savePath, {kPackagedList});
  // Each file is read beside its place, checked against the packaged list
  // and only then renamed into place; the list itself is installed last, so
  // that an interrupted or refused copy is simply made again next launch.
  auto copyInto = [this](const VFile& item, const std::shared_ptr<engine::WebRequest>& request, std::string* error) {
    const std::string part = _savePath + item.name + ".part";
    std::error_code ec;
    if (request->error().empty() && !FileIsWhole(part, item.len, Versions::verifyHash ? &item.hash : nullptr))
      *error = part + " is not the packaged " + std::to_string(item.len) + " bytes of " + item.name;
    else if (!request->error().empty())
      *error = request->error();
    if (error->empty() && RenameDurably(part, _savePath + item.name) != 0) *error = "cannot move " + part + " into place";
    if (!error->empty()) fs::remove(part, ec);
    return error->empty();
  };
  std::string error;
  const VFile* failed = nullptr;
  if (!versions.empty() && versions.front().name == Versions::Dataname) {
    auto request = ReadInto(basePath + Versions::Dataname, _savePath + Versions::Dataname + ".part");
    while (!request->isDone()) {
      OnMessage("正在复制文件");
      OnProgress(request->progress());
      co_await engine::NextFrame{};
    }
    if (!copyInto(versions.front(), request, &error)) failed = &versions.front();
  } else {
    const size_t count = versions.size();
    for (size_t i = 0; i < count && !failed; ++i) {
      const VFile& item = versions[i];
      fs::create_directories(fs::path(_savePath + item.name).parent_path(), ec);
      auto request = ReadInto(basePath + item.name, _savePath + item.name + ".part");
      co_await *request;
      if (!copyInto(item, request, &error)) {
        failed = &item;
        break;
      }
      OnMessage(util::Fmt("正在复制文件：{0}/{1}", i, count));
      OnProgress(static_cast<float>(i) / static_cast<float>(count));
    }
  }
  if (failed) {
    LogUtils::LogError("copying {0} failed: {1}", failed->name, error);
    fs::remove(_savePath + kPackagedList, ec);
    Queue(Events::DickFull);
    co_return;
  }
  RenameDurably(_savePath + kPackagedList, _savePath + Versions::Filename);
}

engine::Routine Updater::RequestVersions() {
  OnMessage("正在获取版本信息...");
  if (Reachability() == engine::NetworkReachability::NotReachable) {
    OnComplete();
    co_return;
  }
  const std::string url = GetDownloadURL(Versions::Filename);
  LogUtils::Log("服务器版本URL:{0}", url);
  // The server's list is received beside the local one and is taken only once
  // it has arrived whole (within the time allowed) and reads as a version
  // list of safe names: an error page, a cut transfer or a list naming files
  // outside the update folder must not become the update's list.
  const std::string part = _savePath + Versions::Filename + ".download";
  auto request = ReadInto(url, part, versionListTimeout);
  co_await *request;
  std::string error = request->error();
  if (error.empty()) {
    int32_t version = 0;
    std::vector<VFile> files;
    std::error_code ec;
    if (Versions::ReadVersions(part, &version, &files, &error) && RenameDurably(part, PendingPath()) != 0)
      error = "cannot keep the list as " + PendingPath();
  }
  if (error.empty()) {
    // The list stays pending until the folder holds all it names; "ver" goes
    // on describing what the folder holds, so an interrupted update serves
    // (and reports) the version it had, and the next launch goes on with it.
    _versions = Versions::LoadVersions(PendingPath(), true);
    if (!_versions.empty()) {
      PrepareDownloads();
      _step = Step::Prepared;
    } else {
      std::error_code ec;
      fs::remove(PendingPath(), ec);
      OnComplete();
    }
    co_return;
  }
  std::error_code ec;
  fs::remove(part, ec);
  LogUtils::LogError("获取服务器版本失败：{0}", error);
  Queue(Events::UpdateFail);
}

void Updater::PrepareDownloads() {
  LogUtils::Log("准备下载");
  _downloader->Clear();
  const std::string res = _savePath + Versions::Dataname;
  // Without a readable packed file the whole packed file is fetched.
  if (enableVFS && !Versions::LoadDisk(res)) {
    AddDownload(_versions.front());
    return;
  }
  for (const VFile& item : Versions::FilesToFetch(_savePath, _versions)) AddDownload(item);
}

bool Updater::InstallPending(const std::vector<VFile>& versions, bool reportFailure) {
  const std::string res = _savePath + Versions::Dataname;
  if (Versions::disk().path() != res) Versions::LoadDisk(res);
  // The packed file is rewritten unless it holds exactly the listed files, each whole.
  std::map<std::string, const VFile*> listed;
  for (size_t i = 1; i < versions.size(); ++i) listed[std::string(FileNamePart(versions[i].name))] = &versions[i];
  const PackedFile& disk = Versions::disk();
  bool exact = disk.path() == res && disk.files().size() == listed.size();
  for (const VFile& f : disk.files()) {
    if (!exact) break;
    auto it = listed.find(std::string(FileNamePart(f.name)));
    exact = it != listed.end() && it->second->len == f.len && HashEquals(it->second->hash, f.hash) &&
            (!Versions::verifyHash || disk.IsWhole(f));
  }
  if (!exact) {
    OnMessage("更新本地版本信息");
    std::vector<VFile> fetched;
    for (const auto& d : _downloader->downloads())
      if (d.name != Versions::Dataname) fetched.push_back(VFile{d.name, d.len, d.hash, 0, -1});
    std::string error;
    int errnum = 0;
    if (!Versions::UpdateDisk(res, std::move(fetched), &error, &errnum)) {
      LogUtils::LogError("update: cannot merge the content into {0}: {1}", res, error);
      // A retry checks the folder again and merges what it finds whole.
      _step = Step::Versions;
      if (reportFailure) Queue(IsStorageRefusal(errnum) ? Events::DickFull : Events::UpdateFail);
      return false;
    }
    Versions::LoadDisk(res);
  }
  // Everything listed is inside the packed file now: loose copies, temporary
  // files and the lists of earlier steps are not part of the content.
  RemoveAllBut(_savePath, {Versions::Dataname, kPendingList});
  const int failure = RenameDurably(PendingPath(), _savePath + Versions::Filename);
  if (failure == 0) return true;
  _step = Step::Versions;
  if (reportFailure) Queue(IsStorageRefusal(failure) ? Events::DickFull : Events::UpdateFail);
  return false;
}

void Updater::FinishInterruptedUpdate() {
  std::error_code ec;
  if (!fs::exists(PendingPath(), ec)) return;
  std::vector<VFile> pending = Versions::LoadVersions(PendingPath(), true);
  const bool complete =
      !pending.empty() && Versions::LoadDisk(_savePath + Versions::Dataname) && Versions::FilesToFetch(_savePath, pending).empty();
  if (!complete) {
    LogUtils::Log("update: content version {0} is not complete here yet; version {1} stays in use",
                  Versions::LoadVersion(PendingPath()), Versions::LoadVersion(_savePath + Versions::Filename));
    return;
  }
  _downloader->Clear();
  // Without network the game goes on with what the folder holds; a failure here only waits for a later launch.
  InstallPending(pending, false);
}

void Updater::RemoveInterruptedWrites() const {
  std::error_code ec;
  for (const char* name : {"res.part", "ver.download"}) fs::remove(_savePath + name, ec);
}

std::string Updater::PendingPath() const { return _savePath + kPendingList; }

void Updater::AddDownload(const VFile& item) {
  const std::string savePath = _savePath + item.name;
  LogUtils::Log("开始下载:{0},SavePath:{1}", item.name, savePath);
  _downloader->AddDownload(GetDownloadURL(item.name), item.name, savePath, item.hash, item.len);
}

std::string Updater::GetDownloadURL(const std::string& filename) const {
  return util::Fmt("{0}{1}/{2}", baseURL, _platform, filename);
}

void Updater::OnUpdate(int64_t received, int64_t total, int64_t speed) {
  OnMessage(util::Fmt("下载中...{0}/{1}, 速度：{2}", Downloader::GetDisplaySize(received), Downloader::GetDisplaySize(total),
                      Downloader::GetDisplaySpeed(static_cast<double>(speed))));
  OnProgress(total > 0 ? static_cast<float>(static_cast<double>(received) / static_cast<double>(total)) : 0.0f);
}

void Updater::OnComplete() {
  const std::string res = _savePath + Versions::Dataname;
  if (enableVFS && !_versions.empty()) {
    const auto& downloads = _downloader->downloads();
    if (!_refetchedPackedFile && downloads.size() == 1 && downloads.front().name == Versions::Dataname) {
      // The whole packed file arrived: what it holds is checked like anything
      // else the folder holds, and whatever it lacks is fetched on its own.
      _refetchedPackedFile = true;
      PrepareDownloads();
      if (!_downloader->downloads().empty()) {
        _downloader->StartDownload();
        _step = Step::Download;
        return;
      }
    }
    if (!InstallPending(_versions, true)) return;
  } else if (enableVFS) {
    // No list this launch (no network): an update that an earlier launch
    // fetched completely but did not install is installed now.
    FinishInterruptedUpdate();
  }
  if (enableVFS) Versions::LoadDisk(res);
  OnProgress(1);
  OnMessage("更新完成");
  const int32_t version = Versions::LoadVersion(_savePath + Versions::Filename);
  if (version > 0) OnVersion(std::to_string(version));
  UpdateFinish();
}

void Updater::UpdateFinish() {
  Queue(Events::UpdateSuccess);
  Queue(Events::StartApp);
  engine::Destroy(node());
}

void Updater::RestartUpdate() {
  Queue(Events::ResumeUpdate);
  if (_step == Step::Download) _downloader->Restart();
  else StartUpdate();
}

void Updater::OnRetryUpdate(const EventPtr&) {
  RestartUpdate();
  _reachabilityChanged = false;
}

void Updater::OnDownloadWithOutWifi(const EventPtr&) {
  _downloader->StartDownload();
  _step = Step::Download;
}

void Updater::OnReachablityChanged(engine::NetworkReachability reachability) {
  if (_step == Step::Wait) return;
  _reachabilityChanged = true;
  if (_step == Step::Download) _downloader->Stop();
  if (reachability == engine::NetworkReachability::NotReachable) {
    Queue(Events::NetNotConnect);
  } else {
    RestartUpdate();
    _reachabilityChanged = false;
  }
}

void Updater::OnApplicationFocus(bool focused) {
  if (_reachabilityChanged || _step == Step::Wait) return;
  if (focused) RestartUpdate();
  else if (_step == Step::Download) _downloader->Stop();
}

void Updater::OnStart() {
  if (listener) listener->OnStart();
}

void Updater::OnMessage(const std::string& msg) {
  LogUtils::Log("Msg:{0}", msg);
  if (listener) listener->OnMessage(msg);
}

void Updater::OnProgress(float progress) {
  if (listener) listener->OnProgress(progress);
}

void Updater::OnVersion(const std::string& ver) {
  if (listener) listener->OnVersion(ver);
}

void Updater::OnClear() {
  OnMessage("数据清除完毕");
  OnProgress(0);
  _versions.clear();
  // A check still running would write into the folder being deleted.
  StopChecking();
  if (_downloader) _downloader->Clear();
  _step = Step::Wait;
  _reachabilityChanged = false;
  Assets::Clear();
  if (listener) listener->OnClear();
  std::error_code ec;
  if (!_savePath.empty() && fs::exists(_savePath, ec)) fs::remove_all(_savePath, ec);
}

void Updater::OnDestroy() {
  if (_inited) {
    AppMgr::EventManager()->RemoveListener(Events::RetryUpdate, _onRetryUpdate);
    AppMgr::EventManager()->RemoveListener(Events::RetryWithoutWifi, _onDownloadWithOutWifi);
  }
  if (_instance == this) _instance = nullptr;
}

}  // namespace vesk
