// Web requests with download handlers, system information and the stopwatch, for scripts.
#include <stdexcept>

#include "engine/download_handler.h"
#include "engine/player.h"
#include "engine/render/texture.h"
#include "engine/system_info.h"
#include "lua/class_builder.h"
#include "lua/platform_lua.h"
#include "util/stopwatch.h"

namespace lua {
namespace {

using namespace engine;

// The returned reference is to a static object that is overwritten when the platform changes, so
// callers copy the field they need at once. Without a current player the Desktop profile is used.
const SystemInfo& Info() {
  // Asked often and fixed for a run: read once per platform profile.
  Player* p = Player::Current();
  const RuntimePlatform platform = p ? p->application().platform() : RuntimePlatform::Desktop;
  // These two initialisers run on the first call only, which is why the comparison below is
  // needed. If the first call finds no player, Desktop is cached; a later call under a player with
  // another platform sees the difference and rebuilds the information.
  static RuntimePlatform cachedFor = platform;
  static SystemInfo cached = SystemInfo::For(platform);
  if (cachedFor != platform) {
    cachedFor = platform;
    cached = SystemInfo::For(platform);
  }
  return cached;
}

// Builds a request with a body but doesn't send it, which leaves the script time to set headers,
// the timeout or a download handler before SendWebRequest. A missing content type becomes
// application/octet-stream. The body is taken by value and moved on, so callers that move theirs
// in avoid a copy.
std::shared_ptr<ScriptWebRequest> Upload(const char* method, const std::string& url, std::vector<uint8_t> body,
                                         std::optional<std::string> contentType) {
  auto r = ScriptWebRequest::Make(method, url);
  r->SetUploadData(std::move(body), contentType.value_or("application/octet-stream"));
  return r;
}

}  // namespace

void RegisterSystemClasses(State& s) {
  // The base class is registered ahead of the three handlers that name it. They inherit its
  // properties, so a script reads isDone, text, data and error in the same way from each kind.
  ClassBuilder<DownloadHandler>(s, "DownloadHandler")
      .Property("isDone", [](DownloadHandler& h) { return h.isDone(); })
      .Property("text", [](DownloadHandler& h) { return h.text(); })
      .Property("data", [](DownloadHandler& h) { return h.data(); })
      .Property("error", [](DownloadHandler& h) { return h.error(); });
  ClassBuilder<DownloadHandlerBuffer>(s, "DownloadHandlerBuffer")
      .BaseClass<DownloadHandler>()
      .Constructor<>();
  ClassBuilder<DownloadHandlerFile>(s, "DownloadHandlerFile")
      .BaseClass<DownloadHandler>()
      // The path is relative to the persistent folder, or inside it.
      .Constructor<std::string>();
  ClassBuilder<DownloadHandlerTexture>(s, "DownloadHandlerTexture")
      .BaseClass<DownloadHandler>()
      .Constructor<>()
      .Property("texture", [](DownloadHandlerTexture& h) { return h.texture(); })
      .StaticFunction("GetContent", [](std::shared_ptr<ScriptWebRequest> r) -> std::shared_ptr<Texture2D> {
        // A null request and a request without a handler both give nil. Otherwise the texture is
        // asked of whichever handler the request holds.
        return r && r->downloadHandler ? r->downloadHandler->texture() : nullptr;
      });
  // A request is made by Get, Post or Put, configured through its variables and SetRequestHeader,
  // and started by SendWebRequest. The remaining properties report on its progress and outcome.
  ClassBuilder<ScriptWebRequest>(s, "WebRequest")
      .StaticFunction("Get", [](const std::string& url) { return ScriptWebRequest::Make("GET", url); })
      .StaticFunction("Post", [](const std::string& url, std::vector<uint8_t> body, std::optional<std::string> type) {
        return Upload("POST", url, std::move(body), std::move(type));
      })
      .StaticFunction("Put", [](const std::string& url, std::vector<uint8_t> body) {
        // Put has no content type argument, unlike Post, so its body always takes the default of
        // Upload.
        return Upload("PUT", url, std::move(body), std::nullopt);
      })
      .Property("url", [](ScriptWebRequest& r) { return r.url(); })
      .Property("method", [](ScriptWebRequest& r) { return r.method(); })
      .Variable("downloadHandler", &ScriptWebRequest::downloadHandler)
      .Variable("timeout", &ScriptWebRequest::timeout)
      .Method("SetRequestHeader", [](ScriptWebRequest& r, const std::string& k, const std::string& v) {
        r.SetRequestHeader(k, v);
      })
      // Starts the transfer and returns the request, which a coroutine yields to wait for it.
      .Method("SendWebRequest", [](ScriptWebRequest& r) {
        // shared_from_this needs an object already owned by a shared_ptr, which requests from Make
        // are. The script therefore gets another owner of the same request, not a copy, and can
        // chain the call straight after creating it. Byte counts further down are cast to double,
        // Lua's number type, which is exact for whole numbers up to 2^53.
        r.Send();
        return r.shared_from_this();
      })
      .Method("Abort", [](ScriptWebRequest& r) { r.Abort(); })
      .Method("GetResponseHeader", [](ScriptWebRequest& r, const std::string& k) { return r.GetResponseHeader(k); })
      .Property("isDone", [](ScriptWebRequest& r) { return r.isDone(); })
      .Property("downloadProgress", [](ScriptWebRequest& r) { return r.progress(); })
      .Property("downloadedBytes", [](ScriptWebRequest& r) { return static_cast<double>(r.downloadedBytes()); })
      .Property("responseCode", [](ScriptWebRequest& r) { return r.responseCode(); })
      .Property("error", [](ScriptWebRequest& r) { return r.error(); });

  // Each property calls Info again when it is read, so a script sees the values of the current
  // platform even after a switch. On an unchanged platform that costs one comparison and a copy of
  // the field.
  StaticLibraryBuilder(s, "SystemInfo")
      .StaticProperty("deviceModel", [] { return Info().deviceModel; })
      .StaticProperty("deviceName", [] { return Info().deviceName; })
      .StaticProperty("operatingSystem", [] { return Info().operatingSystem; })
      .StaticProperty("processorType", [] { return Info().processorType; })
      .StaticProperty("processorCount", [] { return Info().processorCount; })
      .StaticProperty("processorFrequency", [] { return Info().processorFrequency; })
      .StaticProperty("systemMemorySize", [] { return Info().systemMemorySize; })
      .StaticProperty("graphicsDeviceName", [] { return Info().graphicsDeviceName; })
      .StaticProperty("graphicsDeviceVendor", [] { return Info().graphicsDeviceVendor; })
      .StaticProperty("graphicsMemorySize", [] { return Info().graphicsMemorySize; })
      .StaticProperty("supportsAudio", [] { return Info().supportsAudio; });

  // Methods that already have the right shape are bound by member pointer, while the readings go
  // through lambdas. Milliseconds and ticks are cast to double so that they reach Lua as plain
  // numbers.
  ClassBuilder<Stopwatch>(s, "Stopwatch")
      .Constructor<>()
      .StaticFunction("StartNew", [] {
        // The watch is created under a shared_ptr so that the script's handle shares its
        // ownership, and it is already running when the script receives it.
        auto w = std::make_shared<Stopwatch>();
        w->Start();
        return w;
      })
      .Constant("Frequency", static_cast<double>(Stopwatch::Frequency))
      .Function("Start", &Stopwatch::Start)
      .Function("Stop", &Stopwatch::Stop)
      .Function("Reset", &Stopwatch::Reset)
      .Function("Restart", &Stopwatch::Restart)
      .Property("IsRunning", [](Stopwatch& w) { return w.IsRunning(); })
      .Property("ElapsedMilliseconds", [](Stopwatch& w) { return static_cast<double>(w.ElapsedMilliseconds()); })
      .Property("ElapsedTicks", [](Stopwatch& w) { return static_cast<double>(w.ElapsedTicks()); })
      .Property("Elapsed", [](Stopwatch& w) { return w.ElapsedSeconds(); });
}

}  // namespace lua
