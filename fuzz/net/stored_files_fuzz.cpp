// Stored and configured files read back from outside: save files (also the
// downloaded "_temp" copies, which go through the same parse) and bcserver's
// rules file.
#include <fuzzer/FuzzedDataProvider.h>

#include "bcserver/rules.h"
#include "engine/log.h"
#include "services/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    engine::platform_log::SetMinLevel(engine::LogLevel::Error);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    auto parsed = savedata::Parse(text);
    // What parses writes back and parses to the same values.
    if (parsed.ok() && savedata::Parse(savedata::Serialize(parsed.value())).value() != parsed.value())
      __builtin_trap();
  } else {
    std::string error;
    (void)bcserver::Rules::Parse(text, &error);
  }
  return 0;
}
