// The socket framer over arbitrary byte streams cut into arbitrary reads,
// checked against a direct reading of the same stream; every payload then
// goes through the receive path (gzip, header parse).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>

#include "quiet_log.h"
#include "net/frame_reader.h"
#include "net/head_formater.h"
#include "net/net_reader.h"
#include "net/zlib_gzip.h"

namespace {

constexpr size_t kLimit = 1 << 16;

// The frames a correct framer cuts from the whole stream, and whether it is refused.
std::vector<Bytes> Reference(const Bytes& s, bool* refused) {
  std::vector<Bytes> out;
  size_t pos = 0;
  *refused = false;
  while (s.size() - pos > 4) {
    int32_t n;
    std::memcpy(&n, s.data() + pos, 4);
    if (n < 0 || size_t(n) > kLimit) {
      *refused = true;
      return out;
    }
    if (s.size() - pos - 4 < size_t(n)) break;
    out.emplace_back(s.begin() + pos + 4, s.begin() + pos + 4 + n);
    pos += 4 + size_t(n);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  FuzzedDataProvider in(data, size);
  std::vector<size_t> cuts;
  for (int i = 0; i < 8; ++i) cuts.push_back(in.ConsumeIntegralInRange<size_t>(1, 64));
  Bytes stream = in.ConsumeRemainingBytes<uint8_t>();

  bool refused = false;
  std::vector<Bytes> expected = Reference(stream, &refused);
  FrameReader framer(kLimit);
  std::vector<Bytes> got;
  auto formater = std::make_shared<DefaultHeadFormater>();
  bool ok = true;
  for (size_t at = 0, i = 0; at < stream.size() && ok; ++i) {
    size_t n = std::min(cuts[i % cuts.size()], stream.size() - at);
    ok = framer.Feed(stream.data() + at, n, [&](const uint8_t* p, size_t len) {
      got.emplace_back(p, p + len);
      Bytes payload(p, p + len);
      if (net_gzip::HasGzipMagic(p, len)) payload = net_gzip::Gunzip(p, len, 1 << 20).value_or(Bytes{});
      NetReader reader(formater);
      reader.PushNetStream(payload, NetworkType::Socket, ResponseContentType::Stream);
      reader.ReadString();
    });
    at += n;
  }
  if (ok == refused) __builtin_trap();
  if (got != expected) __builtin_trap();
  return 0;
}
