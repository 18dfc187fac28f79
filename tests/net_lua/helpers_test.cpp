// Ciphers, digests and gzip from scripts: round trips, nil for what the
// helpers report as none, and raised errors for streams that do not decode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "net_lua_fixture.h"

namespace {

using netluatest::NetLuaTest;

TEST_F(NetLuaTest, CipherAndDigestRoundTrips) {
  char path[] = "/tmp/net-lua-md5-XXXXXX";
  // mkstemp fills in the name in place, so `path` has to be a writable array. Only the name is
  // needed, so the descriptor is closed at once.
  close(mkstemp(path));
  // The temporary stream is closed at the end of this statement, so the data is on file before the
  // script hashes it.
  std::ofstream(path, std::ios::binary) << "abc";
  lua_pushstring(state_.L(), path);
  lua_setglobal(state_.L(), "md5File");
  // The text holds a NUL to show that strings cross the binding by length. Keys of 16, 24 and 32
  // characters work, while a 5-character key, or decrypting with another key, gives nil. Leaving
  // out the password key equals passing the default one.
  Run(R"(
    assert(EncryptUtils.HashToMD5Hex("abc") == "900150983cd24fb0d6963f7d28e17f72")
    assert(EncryptUtils.GetFileMd5(md5File) == "900150983cd24fb0d6963f7d28e17f72")
    assert(EncryptUtils.GetFileMd5(md5File .. ".missing") == nil)
    local text = "文本 with \0 inside"
    assert(EncryptUtils.DecodeBase64(EncryptUtils.EncodeBase64(text)) == text)
    assert(EncryptUtils.DecodeBase64("%%%") == nil)
    for _, key in ipairs({"0123456789abcdef", "0123456789abcdef01234567", "0123456789abcdef0123456789abcdef"}) do
      local sealed = EncryptUtils.EncryptStr(text, key)
      assert(sealed ~= text and EncryptUtils.DecryptStr(sealed, key) == text, #key)
    end
    assert(EncryptUtils.EncryptStr(text, "short") == nil)
    assert(EncryptUtils.DecryptStr(EncryptUtils.EncryptStr(text, "0123456789abcdef"), "fedcba9876543210") == nil)
    local pwd = EncryptUtils.EncodePwd("secret", "key")
    assert(type(pwd) == "string" and pwd ~= "secret" and pwd == EncryptUtils.EncodePwd("secret", "key"))
    assert(EncryptUtils.EncodePwd("secret") == EncryptUtils.EncodePwd("secret", "w2=5=8pd"))
  )");
  std::remove(path);
}

TEST_F(NetLuaTest, GzipRoundTripsAndRaisesOnDamagedStreams) {
  // The second argument is the offset where the stream starts, so 2 skips the "xx". Bytes 31 and
  // 139 open every gzip stream. For the string helpers, nil and empty input both give an empty
  // string.
  Run(R"(
    local raw = "bytes \0\1\255 and text"
    local z = GzipUtils.Compress(raw)
    assert(z:byte(1) == 31 and z:byte(2) == 139)
    assert(GzipUtils.Decompress(z, 0) == raw)
    assert(GzipUtils.Decompress("xx" .. z, 2) == raw)
    local s = GzipUtils.GZipCompressString("文本")
    assert(GzipUtils.DecompressString(s, 0) == "文本")
    assert(GzipUtils.GZipCompressString(nil) == "" and GzipUtils.GZipCompressString("") == "")
    assert(GzipUtils.DecompressString("", 0) == "" and GzipUtils.DecompressString(nil, 0) == "")
  )");
  // Three ways to fail: no gzip header, a stream cut just after its 10-byte header, and an offset
  // past the end.
  for (const char* call : {"GzipUtils.Decompress('not gzip at all', 0)",
                           "GzipUtils.Decompress(GzipUtils.Compress('cut'):sub(1, 12), 0)",
                           "GzipUtils.Decompress(GzipUtils.Compress('x'), 99)"}) {
    std::string error = Fail(call);
    EXPECT_NE(error.find("GzipUtils.Decompress"), std::string::npos) << error;
  }
  // "@" is outside the base64 alphabet. Here that raises an error, whereas DecodeBase64 answers
  // bad input with nil.
  EXPECT_NE(Fail("GzipUtils.DecompressString('@@not base64', 0)").find("GzipUtils.DecompressString"),
            std::string::npos);
}

TEST_F(NetLuaTest, AddressHelpers) {
  // The results depend on the machine, so only their type and range can be checked.
  Run(R"(
    assert(type(NetUtils.GetCurIp()) == "string")
    local reach = NetUtils.GetCurNetReachability()
    assert(reach == 0 or reach == 1 or reach == 2)
  )");
}

}  // namespace
