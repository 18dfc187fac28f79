/*
 * Holds MD5, Base64 and AES in ECB mode to published vectors, and the text functions built on them
 * to their failure contract. A call that cannot succeed gives nullopt and writes one error line
 * starting with the function's name, so the tests open a fresh LogCapture for each bad input and
 * count. File digests run in a temporary folder of the test's own. The AES tests go from the byte
 * functions to the Base64 text interface and then to hand-made blocks with broken padding.
 */
#include "net/crypto/encrypt_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "crypto_test_support.h"
#include "net/crypto/aes_ecb.h"
#include "net/crypto/base64.h"
#include "net/crypto/md5_utils.h"

using crypto_test::AsText;
using crypto_test::FromHex;
using crypto_test::LogCapture;
using crypto_test::ToHex;

namespace {

struct Md5Case {
  const char* input;
  const char* digest;
};

// RFC 1321, appendix A.5, then UTF-8 texts.
const Md5Case kMd5Cases[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    {"密码", "a8105204604a0b11e916f3879aae3b0b"},
    {"😀", "2a02eac39d716a70ecf37579185927b6"},
};

// A folder of its own for each test, removed afterwards.
class TempFolder : public testing::Test {
 protected:
  // Process id, suite and test name keep tests that run at the same time apart. Removing the
  // folder first clears what a killed run with the same id may have left.
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    m_dir = std::filesystem::temp_directory_path() /
            ("bc_crypto_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_dir); }

  std::string Write(const std::string& name, const std::string& content) {
    std::filesystem::path path = m_dir / name;
    // The unnamed stream closes at the end of this statement, so the content is written before the
    // path is used. A second Write to the same name replaces the file.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path m_dir;
};

TEST(Md5, MatchesTheReferenceSuite) {
  for (const Md5Case& c : kMd5Cases) {
    EXPECT_EQ(MD5Utils::Encrypt(crypto::AsBytes(c.input)), c.digest) << c.input;
    EXPECT_EQ(EncryptUtils::HashToMD5Hex(c.input), c.digest) << c.input;
  }
}

using GetFileMd5 = TempFolder;

TEST_F(GetFileMd5, DigestsTheWholeFile) {
  for (const Md5Case& c : kMd5Cases) EXPECT_EQ(EncryptUtils::GetFileMd5(Write("f", c.input)), c.digest) << c.input;
  // Larger than one read buffer, with NUL bytes.
  std::string big;
  // 7 and 256 share no factor, so each run of 256 bytes holds every byte value once, NUL included.
  for (int i = 0; i < 200000; ++i) big += static_cast<char>(i * 7 % 256);
  EXPECT_EQ(EncryptUtils::GetFileMd5(Write("big", big)), MD5Utils::Encrypt(crypto::AsBytes(big)));
}

TEST_F(GetFileMd5, MissingFileOrFolderLogsAndGivesNone) {
  // A folder may open without an error and fail only on reading, so it can take another path than
  // a missing file.
  for (const std::string& path : {(m_dir / "missing.bin").string(), m_dir.string()}) {
    LogCapture log;
    EXPECT_EQ(EncryptUtils::GetFileMd5(path), std::nullopt) << path;
    EXPECT_EQ(log.ErrorsStartingWith("GetFileMd5() fail, error:"), 1) << path;
  }
}

struct Base64Case {
  const char* plain;
  const char* encoded;
};

// RFC 4648, section 10.
const Base64Case kBase64Cases[] = {{"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},
                                   {"foo", "Zm9v"},   {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                   {"foobar", "Zm9vYmFy"}, {"密码", "5a+G56CB"}};

TEST(Base64, MatchesTheStandardVectorsBothWays) {
  // Spans both directions, because a good text must not log at any level.
  LogCapture log;
  for (const Base64Case& c : kBase64Cases) {
    EXPECT_EQ(EncryptUtils::EncodeBase64(c.plain), c.encoded);
    EXPECT_EQ(EncryptUtils::DecodeBase64(c.encoded), c.plain);
  }
  EXPECT_TRUE(log.Empty());
}

TEST(Base64, SkipsWhiteSpace) { EXPECT_EQ(EncryptUtils::DecodeBase64(" Zm9v\r\nYmFy\t"), "foobar"); }

TEST(Base64, DecodedBytesThatAreNotUtf8BecomeReplacementCharacters) {
  EXPECT_EQ(EncryptUtils::DecodeBase64("/w=="), "\uFFFD");  // the single byte 0xFF
}

TEST(Base64, BadTextLogsAndGivesNone) {
  // The texts fail in different ways: missing padding, characters outside the alphabet, data after
  // the padding, too few digits before it. "Zm 9" leaves three digits once the space is skipped,
  // which is no full group of four.
  for (const char* bad : {"Zg=", "Zm9v!A==", "Zg==Zg==", "Z===", "====", "Zm 9", "Zm9\xC3\xA9"}) {
    LogCapture log;
    EXPECT_EQ(EncryptUtils::DecodeBase64(bad), std::nullopt) << bad;
    EXPECT_EQ(log.ErrorsStartingWith("DecodeBase64() fail, error:"), 1) << bad;
  }
}

struct AesVector {
  const char* name;
  const char* key;
  const char* cipher;
};

// NIST SP 800-38A, F.1.1, F.1.3 and F.1.5 (ECB), all over the same four blocks.
constexpr const char* kNistPlain =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const AesVector kAesVectors[] = {
    {"Aes128", "2b7e151628aed2a6abf7158809cf4f3c",
     "3AD77BB40D7A3660A89ECAF32466EF97F5D3D58503B9699DE785895A96FDBAAF"
     "43B1CD7F598ECE23881B00E3ED0306887B0C785E27E8AD3F8223207104725DD4"},
    {"Aes192", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b",
     "BD334F1D6E45F25FF712A214571FA5CC974104846D0AD3AD7734ECB3ECEE4EEF"
     "EF7AFD2270E2E60ADCE0BA2FACE6444E9A4B41BA738D6C72FB16691603C18E0E"},
    {"Aes256", "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
     "F3EED1BDB5D2A03C064B5A7E3DB181F8591CCB10D410ED26DC5BA74A31362870"
     "B6ED21B99CA6F4F9F153E7B1BEAFED1D23304B7A39F9F3FF067D8D8F9E24ECC7"},
};

class AesEcb : public testing::TestWithParam<AesVector> {};

// The 64 plain bytes already fill four blocks, so padding adds a fifth: 64 + 16 = 80. The
// published ciphers include no padding, so just the first 64 bytes are compared with them, and
// decryption must strip the fifth block again.
TEST_P(AesEcb, MatchesNistAndAddsOneFullPaddingBlock) {
  const AesVector& v = GetParam();
  crypto::Bytes key = FromHex(v.key), plain = FromHex(kNistPlain);
  std::string error;
  std::optional<crypto::Bytes> cipher = crypto::AesEcbEncrypt(plain, key, &error);
  ASSERT_TRUE(cipher) << error;
  ASSERT_EQ(cipher->size(), 80u);
  EXPECT_EQ(ToHex(crypto::ByteView(*cipher).first(64)), v.cipher);
  EXPECT_EQ(crypto::AesEcbDecrypt(*cipher, key, &error), plain);

  // The same through the text interface: the key text's bytes are the key.
  std::optional<std::string> base64 = EncryptUtils::EncryptStr(AsText(plain), AsText(key));
  ASSERT_TRUE(base64);
  // Neither the key nor the plain bytes are valid UTF-8, so an equal cipher shows that EncryptStr
  // uses them unchanged.
  EXPECT_EQ(crypto::Base64Decode(*base64, &error), cipher);
}

INSTANTIATE_TEST_SUITE_P(Nist, AesEcb, testing::ValuesIn(kAesVectors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EncryptStr, RoundTripsTextsUnderEachKeyLength) {
  // 16, 24 and 32 bytes select AES-128, AES-192 and AES-256. The length counts UTF-8 bytes, so the
  // last key has 4 * 3 + 4 = 16.
  for (const char* key : {"0123456789abcdef", "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef",
                          "密钥密钥1234"}) {  // 16 UTF-8 bytes
    for (const char* text : {"", "a", "exactly16bytes!!", "玩家存档 😀 save"}) {
      std::optional<std::string> cipher = EncryptUtils::EncryptStr(text, key);
      ASSERT_TRUE(cipher) << key;
      EXPECT_EQ(EncryptUtils::DecryptStr(*cipher, key), text) << key << " " << text;
    }
  }
}

TEST(EncryptStr, WrongKeyLengthLogsWithoutTheKeyAndGivesNone) {
  for (const char* key : {"", "k3y5!", "fifteen bytes!!", "seventeen bytes!!", "thirty-three bytes of key material"}) {
    LogCapture log;
    EXPECT_EQ(EncryptUtils::EncryptStr("secret text", key), std::nullopt) << key;
    // This text decodes to 16 bytes, one whole block, so the key length is what gets refused.
    EXPECT_EQ(EncryptUtils::DecryptStr("AAAAAAAAAAAAAAAAAAAAAA==", key), std::nullopt) << key;
    EXPECT_EQ(log.ErrorsStartingWith("EncryptStr() fail, error:"), 1) << key;
    EXPECT_EQ(log.ErrorsStartingWith("DecryptStr() fail, error:"), 1) << key;
    // An empty string is found in every line, so Contains would be true for the empty key.
    if (*key) {
      EXPECT_FALSE(log.Contains(key)) << key;
    }
    EXPECT_FALSE(log.Contains("secret text"));
  }
}

// One raw ECB block of the given 16 bytes (the first block of the padded output).
std::string RawBlock(const crypto::Bytes& block, const std::string& key) {
  std::string error;
  crypto::Bytes cipher = *crypto::AesEcbEncrypt(block, crypto::AsBytes(key), &error);
  // The 16 input bytes were followed by a full padding block. Cutting it off leaves the input's
  // own last bytes where the decryptor looks for padding, and ECB allows the cut because each
  // block is enciphered by itself.
  cipher.resize(16);
  return crypto::Base64Encode(cipher);
}

TEST(DecryptStr, BadInputLogsAndGivesNone) {
  const std::string key = "0123456789abcdef";
  // Valid padding ends in a byte n from 1 to 16 that is repeated n times. These blocks end in 0,
  // in 17, and in 1, 2, where the last byte claims two equal bytes.
  crypto::Bytes endsInZero(16, 'x'), endsTooHigh(16, 'x'), mixedPadding(16, 'x');
  endsInZero[15] = 0;
  endsTooHigh[15] = 17;
  mixedPadding[14] = 1;
  mixedPadding[15] = 2;
  const std::string wrongKeyCipher = *EncryptUtils::EncryptStr("some text here", "fedcba9876543210");
  struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"BadBase64", "not base64!"},
      {"NoBlocks", ""},
      {"NotWholeBlocks", crypto::Base64Encode(crypto::Bytes(10, 1))},
      {"PaddingByteZero", RawBlock(endsInZero, key)},
      {"PaddingByteAboveBlock", RawBlock(endsTooHigh, key)},
      {"PaddingBytesDiffer", RawBlock(mixedPadding, key)},
  };
  for (const auto& c : cases) {
    LogCapture log;
    EXPECT_EQ(EncryptUtils::DecryptStr(c.input, key), std::nullopt) << c.name;
    EXPECT_EQ(log.ErrorsStartingWith("DecryptStr() fail, error:"), 1) << c.name;
  }
  // Under another key the padding comes out wrong or the text differs; never the original.
  EXPECT_NE(EncryptUtils::DecryptStr(wrongKeyCipher, key), "some text here");
}

}  // namespace
