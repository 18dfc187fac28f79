// HTTP, cipher, compression and address helpers as scripts see them.
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/game_setting.h"
#include "engine/late_frame.h"
#include "engine/player.h"
#include "lua/class_builder.h"
#include "net/crypto/encrypt_utils.h"
#include "net/crypto/gzip_utils.h"
#include "net/http_helper.h"
#include "net/net_lua_parts.h"
#include "net/net_utils.h"

namespace netlua {
namespace {

// The answer of an asynchronous post, written by the web service's thread
// and handed to the script on the main thread.
struct PendingAnswer {
  std::mutex lock;
  bool done = false;
  bool success = false;
  std::string text;
};

// Like HttpHelper::PostAsync, but the script's callback runs on the main
// thread, in the first late-frame pass after the answer has arrived.
void PostAsyncForScript(const std::string& url, const std::string& text, const std::string& contentType,
                        HttpHelper::HttpRequestCallback callback) {
  engine::Player* player = engine::Player::Current();
  if (!player) throw std::runtime_error("no player is running");
  auto answer = std::make_shared<PendingAnswer>();
  player->lateFrame().Register(answer.get(), {}, false, 0, [answer, callback, player](float) {
    {
      std::lock_guard<std::mutex> g(answer->lock);
      if (!answer->done) return;
    }
    HttpHelper::HttpRequestCallback deliver = callback;  // the entry and its captures go with Remove
    auto keep = answer;
    player->lateFrame().Remove(keep.get());
    if (deliver) deliver(keep->success, keep->text);
  });
  HttpHelper::PostAsync(url, text, contentType, [answer](bool success, const std::string& reply) {
    std::lock_guard<std::mutex> g(answer->lock);
    answer->done = true;
    answer->success = success;
    answer->text = reply;
  });
}

std::string AsText(const crypto::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

void RegisterHttp(lua::State& state) {
  lua::StaticLibraryBuilder(state, "HttpHelper")
      .StaticFunction("PostDataToUrl", &HttpHelper::PostDataToUrl)
      .StaticFunction("PostJsonToUrl", &HttpHelper::PostJsonToUrl)
      .StaticFunction("GetFromUrl", &HttpHelper::GetFromUrl)
      .StaticFunction("PostAsync", &PostAsyncForScript)
      .DelegateType("HttpRequestCallback");
}

void RegisterCiphers(lua::State& state) {
  lua::StaticLibraryBuilder(state, "EncryptUtils")
      .StaticFunction("GetFileMd5", &EncryptUtils::GetFileMd5)
      .StaticFunction("HashToMD5Hex", &EncryptUtils::HashToMD5Hex)
      // Without a key, the client's password key (the one the login action uses).
      .StaticFunction("EncodePwd",
                      [](std::string_view text, std::optional<std::string> key) {
                        return EncryptUtils::EncodePwd(text, key ? *key : GameSetting::ClientPasswordKey());
                      })
      .StaticFunction("EncodeBase64", &EncryptUtils::EncodeBase64)
      .StaticFunction("DecodeBase64", &EncryptUtils::DecodeBase64)
      .StaticFunction("EncryptStr", &EncryptUtils::EncryptStr)
      .StaticFunction("DecryptStr", &EncryptUtils::DecryptStr);

  // A stream that does not decode is an error of the calling script (the
  // helpers have logged the reason); a missing text counts as "".
  lua::StaticLibraryBuilder(state, "GzipUtils")
      .StaticFunction("DecompressString",
                      [](std::optional<std::string> base64, int startIndex) {
                        std::string error;
                        auto text = GzipUtils::DecompressString(base64.value_or(""), startIndex, &error);
                        if (!text) throw std::runtime_error("the text is not Base64 of a gzip stream: " + error);
                        return *text;
                      })
      .StaticFunction("Decompress",
                      [](std::string_view bytes, int startIndex) {
                        std::string error;
                        auto out = GzipUtils::Decompress(crypto::AsBytes(bytes), startIndex, &error);
                        if (!out) throw std::runtime_error("the bytes do not gunzip: " + error);
                        return AsText(*out);
                      })
      .StaticFunction("Compress",
                      [](std::string_view bytes) { return AsText(GzipUtils::Compress(crypto::AsBytes(bytes))); })
      .StaticFunction("GZipCompressString", [](std::optional<std::string> text) {
        return GzipUtils::GZipCompressString(text.value_or(""));
      });
}

void RegisterAddress(lua::State& state) {
  lua::StaticLibraryBuilder(state, "NetUtils")
      .StaticFunction("GetCurIp", &NetUtils::GetCurIp)
      .StaticFunction("GetCurNetReachability", &NetUtils::GetCurNetReachability);
}

}  // namespace

void RegisterHelperClasses(lua::State& state) {
  RegisterHttp(state);
  RegisterCiphers(state);
  RegisterAddress(state);
}

}  // namespace netlua
