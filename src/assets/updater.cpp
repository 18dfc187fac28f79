#include "assets/updater.h"

#include <filesystem>

#include "app/app_const.h"
#include "app/app_mgr.h"
#include "app/app_settings.h"
#include "app/events.h"
#include "assets/assets.h"
#include "assets/downloader.h"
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

// A read of `url` into the file at `path`, started.
std::shared_ptr<engine::WebRequest> ReadInto(const std::string& url, const std::string& path) {
  auto request = engine::WebRequest::Get(url);
  request->SetDownloadFile(path);
  request->Send();
  return request;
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

Updater::Updater() : baseURL(AppSettings::Get("baseURL", AppConst::ResOSS())) {}

void Updater::Awake() {
  if (_instance && _instance != this) {
    _inited = false;
    engine::Destroy(node());
    return;
  }
  _instance = this;
}

void Updater::Init() {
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
  if (_step == Step::Wait) {
    enableVFS = true;
    _step = Step::Copy;
  }
  if (_step == Step::Copy) co_await RunStep(RequestCopy());
  if (_step == Step::Coping) {
    co_await RunStep(UpdateCopy(Versions::LoadVersions(_savePath + "ver.tmp", false), PackagedAssetsAddress() + "/"));
    _step = Step::Versions;
  }
  if (_step == Step::Versions) co_await RunStep(RequestVersions());
  if (_step == Step::Prepared) {
    OnMessage("正在检查版本信息...");
    if (_downloader->size() <= 0) {
      OnComplete();
    } else if (Reachability() == engine::NetworkReachability::ReachableViaCarrierDataNetwork) {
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
  const std::string tmp = _savePath + "ver.tmp";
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
  _step = next;
}

engine::Routine Updater::UpdateCopy(std::vector<VFile> versions, std::string basePath) {
  for (const VFile& item : versions) LogUtils::Log("UpdateCopy:{0}", item.name);
  if (!versions.empty() && versions.front().name == Versions::Dataname) {
    auto request = ReadInto(basePath + Versions::Dataname, _savePath + Versions::Dataname);
    while (!request->isDone()) {
      OnMessage("正在复制文件");
      OnProgress(request->progress());
      co_await engine::NextFrame{};
    }
    if (!request->error().empty()) {
      LogUtils::LogError("copying {0} failed: {1}", Versions::Dataname, request->error());
      Queue(Events::DickFull);
    }
    co_return;
  }
  const size_t count = versions.size();
  for (size_t i = 0; i < count; ++i) {
    const VFile& item = versions[i];
    auto request = ReadInto(basePath + item.name, _savePath + item.name);
    co_await *request;
    if (!request->error().empty()) {
      LogUtils::LogError("copying {0} failed: {1}", item.name, request->error());
      Queue(Events::DickFull);
      co_return;
    }
    OnMessage(util::Fmt("正在复制文件：{0}/{1}", i, count));
    OnProgress(static_cast<float>(i) / static_cast<float>(count));
  }
}

engine::Routine Updater::RequestVersions() {
  OnMessage("正在获取版本信息...");
  if (Reachability() == engine::NetworkReachability::NotReachable) {
    OnComplete();
    co_return;
  }
  const std::string url = GetDownloadURL(Versions::Filename);
  LogUtils::Log("服务器版本URL:{0}", url);
  // The server's list is received beside the local one and replaces it only
  // once it has arrived whole and reads as a version list: an error page or a
  // cut transfer must not take the place of the update folder's list.
  const std::string path = _savePath + Versions::Filename;
  const std::string part = path + ".download";
  auto request = ReadInto(url, part);
  co_await *request;
  std::string error = request->error();
  if (error.empty()) {
    int32_t version = 0;
    std::vector<VFile> files;
    std::error_code ec;
    if (Versions::ReadVersions(part, &version, &files, &error)) fs::rename(part, path, ec);
    if (ec) error = path + ": " + ec.message();
  }
  if (error.empty()) {
    _versions = Versions::LoadVersions(path, true);
    if (!_versions.empty()) {
      PrepareDownloads();
      _step = Step::Prepared;
    } else {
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
  const std::string res = _savePath + Versions::Dataname;
  if (enableVFS) {
    std::error_code ec;
    if (!fs::exists(res, ec)) {
      AddDownload(_versions.front());
      return;
    }
    Versions::LoadDisk(res);
  }
  for (size_t i = 1; i < _versions.size(); ++i) {
    const VFile& item = _versions[i];
    if (Versions::IsNew(_savePath + item.name, item.len, item.hash)) AddDownload(item);
  }
}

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
  if (enableVFS) {
    const auto& downloads = _downloader->downloads();
    std::error_code ec;
    if (!downloads.empty() && fs::exists(res, ec)) {
      OnMessage("更新本地版本信息");
      std::vector<VFile> files;
      for (const auto& d : downloads) files.push_back(VFile{d.name, d.len, d.hash, 0, -1});
      if (files.front().name != Versions::Dataname) Versions::UpdateDisk(res, std::move(files));
    }
    Versions::LoadDisk(res);
  }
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
