// Addresses and heads from outside: the client's "host:port", bcserver's HTTP
// request head and its first-bytes sniff, and the application-version record
// ("gameversion.txt") the updater downloads.
#include <fuzzer/FuzzedDataProvider.h>

#include "assets/version_data.h"
#include "bcserver/http_head.h"
#include "quiet_log.h"
#include "net/host_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  FuzzedDataProvider in(data, size);
  int which = in.ConsumeIntegralInRange<int>(0, 2);
  std::string text = in.ConsumeRemainingBytesAsString();
  switch (which) {
    case 0: {
      auto address = ParseHostPort(text);
      if (address && (address->port < 1 || address->port > 65535)) __builtin_trap();
      break;
    }
    case 1:
      (void)bcserver::ParseHttpHead(text);
      if (text.size() >= 4) (void)bcserver::LooksLikeHttp(reinterpret_cast<const uint8_t*>(text.data()));
      break;
    case 2: (void)vesk::VersionData::Parse(text); break;
  }
  return 0;
}
