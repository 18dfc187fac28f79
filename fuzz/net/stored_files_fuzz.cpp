// Stored and configured files read back from outside: save files (also the
// downloaded "_temp" copies, which go through the same parse), bcserver's
// rules file, and the iOS side's transfer answers.
#include <fuzzer/FuzzedDataProvider.h>

#include "bcserver/rules.h"
#include "quiet_log.h"
#include "services/ios_native_manager.h"
#include "services/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 2) {
    auto answer = IOSNativeManager::ParseTransferAnswer(text);
    if (answer && text.find(answer->path) == std::string::npos) __builtin_trap();
  } else if (data[0] & 1) {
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
