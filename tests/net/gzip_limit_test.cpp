// One inflation limit holds on every gunzip path: the reader's Decompression,
// the HTTP body rule, the script helpers (bytes and Base64) and the socket's
// payloads. A stream at the limit inflates; one byte more is refused with an
// error that says the limit was exceeded, without inflating the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "app/app_settings.h"
#include "net/crypto/base64.h"
#include "net/crypto/gzip_utils.h"
#include "net/net_package.h"
#include "net/net_reader.h"
#include "net/zlib_gzip.h"
#include "net_test_support.h"

namespace {

constexpr size_t kLimit = 1 << 20;

Bytes Gzipped(size_t zeros) {
  Bytes plain(zeros, 0);
  return net_gzip::Gzip(plain.data(), plain.size());
}

// `members` gzip members of 1 MiB of zeros each: 1 KiB on the wire per MiB inflated.
Bytes Bomb(size_t members) {
  Bytes one = Gzipped(1 << 20), out;
  for (size_t i = 0; i < members; ++i) out.insert(out.end(), one.begin(), one.end());
  return out;
}

struct GunzipPath {
  const char* name;
  // The inflated size, or -1 with the reason in `error`.
  std::function<long(const Bytes&, std::string* error)> run;
};

const GunzipPath kPaths[] = {
    {"NetReader.Decompression",
     [](const Bytes& in, std::string* error) {
       nettest::LogCapture log;
       Bytes out = NetReader::Decompression(in);
       if (!out.empty()) return long(out.size());
       auto lines = log.Lines();
       *error = lines.empty() ? "" : lines.back();
       return -1L;
     }},
    {"HttpPackage.DecodeBody",
     [](const Bytes& in, std::string* error) {
       nettest::LogCapture log;
       Bytes out = HttpPackage::DecodeBody(in, std::string("gzip"));
       if (!out.empty()) return long(out.size());
       auto lines = log.Lines();
       *error = lines.empty() ? "" : lines.back();
       return -1L;
     }},
    {"GzipUtils.Decompress",
     [](const Bytes& in, std::string* error) {
       auto out = GzipUtils::Decompress(in, 0, error);
       return out ? long(out->size()) : -1L;
     }},
    {"GzipUtils.DecompressString",
     [](const Bytes& in, std::string* error) {
       auto out = GzipUtils::DecompressString(crypto::Base64Encode(in), 0, error);
       return out ? long(out->size()) : -1L;
     }},
};

class GzipLimit : public ::testing::Test {
 protected:
  void SetUp() override { AppSettings::Set("MaxInflatedBytes", std::to_string(kLimit)); }
  void TearDown() override { AppSettings::Clear(); }
};

TEST_F(GzipLimit, EveryPathInflatesUpToTheLimitAndRefusesPastIt) {
  EXPECT_EQ(net_gzip::InflateLimit(), kLimit);
  const Bytes atLimit = Gzipped(kLimit), overLimit = Gzipped(kLimit + 1);
  for (const GunzipPath& path : kPaths) {
    std::string error;
    EXPECT_EQ(path.run(atLimit, &error), long(kLimit)) << path.name << ": " << error;
    error.clear();
    EXPECT_EQ(path.run(overLimit, &error), -1) << path.name;
    EXPECT_NE(error.find("exceeds the limit of 1048576 bytes"), std::string::npos) << path.name << ": " << error;
  }
}

TEST_F(GzipLimit, ABombStopsAtTheLimitQuickly) {
  const Bytes bomb = Bomb(4096);  // 4 MiB on the wire, 4 GiB inflated
  for (const GunzipPath& path : kPaths) {
    auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_EQ(path.run(bomb, &error), -1) << path.name;
    EXPECT_NE(error.find("exceeds the limit"), std::string::npos) << path.name << ": " << error;
    // Inflating 1 MiB takes milliseconds; the whole bomb would take seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << path.name;
  }
}

TEST_F(GzipLimit, DamagedStreamsSayTheyAreNotGzip) {
  Bytes cut = Gzipped(1000);
  cut.resize(cut.size() / 2);
  Bytes garbage = nettest::ToBytes("\x1f\x8b\x08\x00 certainly not deflate");
  for (const Bytes* in : {&cut, &garbage}) {
    for (const GunzipPath& path : kPaths) {
      std::string error;
      EXPECT_EQ(path.run(*in, &error), -1) << path.name;
      EXPECT_NE(error.find("not a gzip stream"), std::string::npos) << path.name << ": " << error;
    }
  }
}

// The size a stream states in its trailer only sizes the room inflated
// into: a stream inflates to what it holds, one whose stated size is wrong
// is damaged (the decoder checks it), and the limit holds as before.
TEST_F(GzipLimit, TheStatedSizeOnlySizesTheRoom) {
  auto withStated = [](Bytes stream, uint32_t stated) {
    for (int i = 0; i < 4; ++i) stream[stream.size() - 4 + i] = uint8_t(stated >> (8 * i));
    return stream;
  };
  const Bytes plain = Gzipped(5000);
  Bytes twoSmallMembers = plain;
  twoSmallMembers.insert(twoSmallMembers.end(), plain.begin(), plain.end());
  struct Case {
    const char* name;
    Bytes in;
    long inflated;        // -1: refused
    const char* refusal;  // what the refusal says
  } cases[] = {
      {"the true size", plain, 5000, ""},
      {"a smaller size", withStated(plain, 100), -1, "not a gzip stream"},
      {"a larger size", withStated(plain, 90000), -1, "not a gzip stream"},
      {"a size past the limit", withStated(plain, kLimit + 1), -1, "not a gzip stream"},
      {"two members, stating the last one's size", twoSmallMembers, 10000, ""},
      {"two members past the limit", Bomb(2), -1, "exceeds the limit"},
      {"a bomb stating a small size", withStated(Bomb(8), 1000), -1, "exceeds the limit"},
  };
  for (const Case& c : cases) {
    for (const GunzipPath& path : kPaths) {
      std::string error;
      EXPECT_EQ(path.run(c.in, &error), c.inflated) << c.name << " via " << path.name << ": " << error;
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.name << " via " << path.name << ": " << error;
    }
  }
}

TEST(GzipDefaultLimit, UnsetOrNonsenseSettingMeansTheDocumentedDefault) {
  for (const char* value : {"", "abc", "-5", "0"}) {
    if (*value) AppSettings::Set("MaxInflatedBytes", value);
    EXPECT_EQ(net_gzip::InflateLimit(), net_gzip::kDefaultInflateLimit) << value;
    AppSettings::Clear();
  }
  EXPECT_EQ(net_gzip::kDefaultInflateLimit, size_t(64) << 20);
}

}  // namespace
