// Files the player reads back at start: the deployment settings
// ("settings.json" in the data folder) and the stored prefs file.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_settings.h"
#include "quiet_log.h"
#include "engine/prefs.h"

namespace {
// Each input becomes a file in a scratch folder that lasts for the whole process and carries its
// pid, so parallel fuzzers don't collide. The first byte's low bit picks the settings or the prefs
// reader.
struct Scratch {
  std::string folder = "/tmp/fuzz_stored_settings." + std::to_string(getpid());
  Scratch() { std::filesystem::create_directories(folder); }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  static Scratch scratch;
  if (size == 0) return 0;
  const std::string path = scratch.folder + ((data[0] & 1) ? "/settings.json" : "/prefs.json");
  {
    // The inner scope closes the stream, so the bytes are flushed before a reader opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data) + 1, std::streamsize(size - 1));
  }
  if (data[0] & 1) {
    AppSettings::LoadFile(scratch.folder);
    (void)AppSettings::GetInt("MaxInflatedBytes", 0);
    // The settings are reached through static calls, so they are cleared before the next input.
    AppSettings::Clear();
  } else {
    engine::Prefs prefs(path);
    (void)prefs.GetString("k");
    (void)prefs.GetInt("k");
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
  std::filesystem::remove(path + ".corrupt", ec);
  return 0;
}
