// The development server's request handling over arbitrary request texts.
#include <string_view>

#include "bcserver/server_core.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bcserver::ServerCore* core = [] {
    engine::platform_log::SetMinLevel(engine::LogLevel::Error);
    return new bcserver::ServerCore(bcserver::ServerOptions{});
  }();
  core->Handle(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
