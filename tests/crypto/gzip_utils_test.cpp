/*
 * Exercises gzip packing of bytes and the Base64 text form on top of it. Compressed output must
 * unpack to its input, also from a given start index and across joined members. A stream that is
 * damaged, cut or followed by junk gives nullopt and one error line. The string functions wrap the
 * byte functions in Base64 and treat empty text as a case of its own.
 */
#include "net/crypto/gzip_utils.h"

#include <gtest/gtest.h>

#include "crypto_test_support.h"
#include "net/crypto/base64.h"

using crypto_test::LogCapture;

namespace {

crypto::Bytes Pseudorandom(std::size_t n) {
  crypto::Bytes out(n);
  // The fixed seed makes runs repeatable. Unsigned arithmetic wraps at 32 bits, and bits 16 to 23
  // are taken because the low bits of such a generator repeat quickly.
  std::uint32_t x = 12345;
  for (auto& b : out) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return out;
}

crypto::Bytes Concat(crypto::Bytes a, const crypto::Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(Gzip, RoundTripsAndWritesTheGzipMagic) {
  crypto::Bytes allValues;
  for (int i = 0; i < 256; ++i) allValues.push_back(static_cast<std::uint8_t>(i));
  const crypto::Bytes inputs[] = {{}, crypto::Bytes(crypto::AsBytes("hello").begin(), crypto::AsBytes("hello").end()),
                                  allValues, Pseudorandom(300000), crypto::Bytes(1 << 20, 0)};
  for (const crypto::Bytes& input : inputs) {
    crypto::Bytes packed = GzipUtils::Compress(input);
    // A gzip member has at least a 10-byte header and an 8-byte trailer, even for empty input.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed[0], 0x1F);
    EXPECT_EQ(packed[1], 0x8B);
    EXPECT_EQ(packed[2], 0x08);
    EXPECT_EQ(GzipUtils::Decompress(packed, 0), input) << input.size();
  }
}

TEST(Gzip, DecompressStartsAtTheGivenIndex) {
  crypto::Bytes payload = Pseudorandom(5000);
  crypto::Bytes framed = Concat({1, 2, 3, 4}, GzipUtils::Compress(payload));
  EXPECT_EQ(GzipUtils::Decompress(framed, 4), payload);
}

TEST(Gzip, ReadsConcatenatedMembers) {
  crypto::Bytes a = Pseudorandom(3000), b(2000, 'b');
  EXPECT_EQ(GzipUtils::Decompress(Concat(GzipUtils::Compress(a), GzipUtils::Compress(b)), 0), Concat(a, b));
}

TEST(Gzip, DamagedOrCutStreamsAndBadIndicesLogAndGiveNone) {
  const crypto::Bytes good = GzipUtils::Compress(Pseudorandom(4000));
  // The trailer is 4 bytes of CRC and 4 of length. Dropping 6 bytes cuts into the CRC, and the
  // byte at size - 6 flipped below is the third CRC byte.
  crypto::Bytes cut(good.begin(), good.end() - 6), badCrc = good, badBody = good, trailing = Concat(good, {0, 0, 0});
  badCrc[badCrc.size() - 6] ^= 0xFF;
  badBody[good.size() / 2] ^= 0x55;
  crypto::Bytes plain(crypto::AsBytes("plain text, not gzip").begin(), crypto::AsBytes("plain text, not gzip").end());
  struct {
    const char* name;
    crypto::Bytes input;
    int start;
  } cases[] = {
      {"Cut", cut, 0},           {"Crc", badCrc, 0},
      {"Body", badBody, 0},      {"NotGzip", plain, 0},
      {"TrailingJunk", trailing, 0},
      {"Empty", {}, 0},          {"StartAtEnd", good, static_cast<int>(good.size())},
      {"StartPastEnd", good, static_cast<int>(good.size()) + 1},
      {"NegativeStart", good, -1},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(GzipUtils::Decompress(c.input, c.start), std::nullopt) << c.name;
    EXPECT_EQ(log.ErrorsStartingWith("GzipUtils.Decompress() fail, error:"), 1) << c.name;
  }
}

TEST(GzipString, EmptyTextStaysEmpty) {
  LogCapture log;
  // Empty text must not become a packed stream, although Compress gives at least 18 bytes for
  // empty input.
  EXPECT_EQ(GzipUtils::GZipCompressString(""), "");
  EXPECT_EQ(GzipUtils::DecompressString("", 0), "");
  EXPECT_TRUE(log.Empty());
}

TEST(GzipString, RoundTripsTexts) {
  std::string longText;
  for (int i = 0; i < 2000; ++i) longText += "第" + std::to_string(i) + "行 line 😀\n";
  for (const std::string& text : {std::string("a"), std::string("玩家存档 save 👍"), longText}) {
    std::string packed = GzipUtils::GZipCompressString(text);
    std::string error;
    ASSERT_TRUE(crypto::Base64Decode(packed, &error)) << error;
    EXPECT_EQ(GzipUtils::DecompressString(packed, 0), text);
  }
}

TEST(GzipString, HonoursTheStartIndexAfterBase64) {
  crypto::Bytes framed = Concat({9, 9}, GzipUtils::Compress(crypto::Bytes{'o', 'k'}));
  // The index counts decoded bytes and not Base64 characters: 2 skips the two 9s.
  EXPECT_EQ(GzipUtils::DecompressString(crypto::Base64Encode(framed), 2), "ok");
}

TEST(GzipString, BadBase64OrBadGzipLogsAndGivesNone) {
  LogCapture log;
  EXPECT_EQ(GzipUtils::DecompressString("@@@@", 0), std::nullopt);
  EXPECT_EQ(log.ErrorsStartingWith("GzipUtils.DecompressString() fail, error:"), 1);
  // This is valid Base64 for "foobar", so the gzip step fails and logs under its own prefix. The
  // two prefixes differ before the parentheses, so one capture can count both.
  EXPECT_EQ(GzipUtils::DecompressString("Zm9vYmFy", 0), std::nullopt);
  EXPECT_EQ(log.ErrorsStartingWith("GzipUtils.Decompress() fail, error:"), 1);
}

}  // namespace
