// Every gunzip path over arbitrary bytes: the socket's and the reader's
// inflater, the HTTP body rule, and the script helpers over bytes and Base64.
// Nothing may crash, leak, or inflate past the limit.
#include <fuzzer/FuzzedDataProvider.h>

#include "app/app_settings.h"
#include "quiet_log.h"
#include "net/crypto/base64.h"
#include "net/crypto/gzip_utils.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/zlib_gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  static const bool ready = [] {
    AppSettings::Set("MaxInflatedBytes", "1048576");
    return true;
  }();
  (void)ready;
  FuzzedDataProvider in(data, size);
  int path = in.ConsumeIntegralInRange<int>(0, 4);
  int start = in.ConsumeIntegralInRange<int>(-2, 64);
  std::string rest = in.ConsumeRemainingBytesAsString();
  Bytes bytes(rest.begin(), rest.end());
  // Most inputs get the gzip magic so that the inflater itself is reached.
  if (bytes.size() >= 4 && path != 4) {
    bytes[0] = 0x1F, bytes[1] = 0x8B, bytes[2] = 0x08, bytes[3] = 0x00;
  }
  switch (path) {
    case 0: {
      std::string error;
      auto out = net_gzip::Gunzip(bytes.data(), bytes.size(), 1 << 20, &error);
      if (out && out->size() > (1u << 20)) __builtin_trap();
      if (!out && error.empty()) __builtin_trap();
      break;
    }
    case 1: (void)NetReader::Decompression(bytes); break;
    case 2: (void)HttpPackage::DecodeBody(bytes, std::string("gzip")); break;
    case 3: (void)GzipUtils::Decompress(bytes, start); break;
    case 4: (void)GzipUtils::DecompressString(rest, start); break;
  }
  return 0;
}
