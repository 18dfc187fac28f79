// NetReader over arbitrary packages: the header parse, then a random sequence
// of getters and records. Nothing may crash, read out of bounds or leak.
#include <fuzzer/FuzzedDataProvider.h>

#include "quiet_log.h"
#include "net/head_formater.h"
#include "net/net_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  FuzzedDataProvider in(data, size);
  Bytes package = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 4096));
  // Half the inputs get a correct total length so the parse goes past the first check.
  if (package.size() >= 4 && in.ConsumeBool()) {
    uint32_t n = static_cast<uint32_t>(package.size());
    for (int i = 0; i < 4; ++i) package[i] = static_cast<uint8_t>(n >> (8 * i));
  }
  NetReader reader(std::make_shared<DefaultHeadFormater>());
  bool json = in.ConsumeBool();
  reader.PushNetStream(package, NetworkType::Socket, json ? ResponseContentType::Json : ResponseContentType::Stream);
  if (!reader.Head() && in.ConsumeBool()) reader.SetBuffer(package);  // read the raw bytes as a body too
  (void)reader.Success();
  (void)reader.Description();
  while (in.remaining_bytes() > 0) {
    switch (in.ConsumeIntegralInRange<int>(0, 20)) {
      case 0: reader.GetByte(); break;
      case 1: reader.GetSByte(); break;
      case 2: reader.GetShort(); break;
      case 3: reader.GetUShort(); break;
      case 4: reader.GetInt(); break;
      case 5: reader.GetUInt(); break;
      case 6: reader.GetFloat(); break;
      case 7: reader.GetDouble(); break;
      case 8: reader.GetULong(); break;
      case 9: reader.ReadInt64(); break;
      case 10: reader.GetDateTime(); break;
      case 11: reader.GetString(in.ConsumeIntegral<int32_t>()); break;
      case 12: reader.ReadBytes(in.ConsumeIntegral<int32_t>()); break;
      case 13: reader.ReadString(); break;
      case 14: reader.ReadBytes(); break;
      case 15: reader.ReverseInt(); break;
      case 16: reader.ReadReverseString(); break;
      case 17: reader.GetRecordNumber(); break;
      case 18: reader.RecordBegin(); break;
      case 19: reader.RecordEnd(); break;
      case 20: reader.SetBuffer(in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, 256))); break;
    }
    if (reader.Position() < 0 || size_t(reader.Position()) > reader.Buffer().size()) __builtin_trap();
  }
  return 0;
}
