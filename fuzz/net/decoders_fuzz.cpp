// The decoders scripts and the login hand outside text to: Base64, AES-ECB,
// the password cipher's decode (the server's side of the login), UTF-8 and
// UTF-16 conversion, StringUtils.ParseDictionary and IdUtils.CheckIDCard.
#include <fuzzer/FuzzedDataProvider.h>

#include "quiet_log.h"
#include "net/crypto/base64.h"
#include "net/crypto/des_algorithm_new.h"
#include "net/crypto/encrypt_utils.h"
#include "net/crypto/utf16.h"
#include "util/id_utils.h"
#include "util/string_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  FuzzedDataProvider in(data, size);
  int which = in.ConsumeIntegralInRange<int>(0, 6);
  std::string key = in.ConsumeRandomLengthString(40);
  std::string text = in.ConsumeRemainingBytesAsString();
  switch (which) {
    case 0: {
      std::string error;
      auto bytes = crypto::Base64Decode(text, &error);
      if (bytes && crypto::Base64Decode(crypto::Base64Encode(*bytes), &error) != bytes) __builtin_trap();
      break;
    }
    case 1: (void)EncryptUtils::DecryptStr(text, key); break;
    case 2: (void)DESAlgorithmNew().DecodePwd(text, key); break;
    case 3: (void)crypto::Utf16ToUtf8(crypto::Utf8ToUtf16(text)); break;
    case 4: {
      std::u16string wide(text.size() / 2, u'\0');
      for (size_t i = 0; i < wide.size(); ++i) wide[i] = char16_t(uint8_t(text[2 * i]) | uint8_t(text[2 * i + 1]) << 8);
      (void)crypto::Utf16ToUtf8(wide);
      break;
    }
    case 5: (void)StringUtils::ParseDictionary(text); break;
    case 6: {
      bool ofAge = false;
      (void)IdUtils::CheckIDCard(text, ofAge);
      break;
    }
  }
  return 0;
}
