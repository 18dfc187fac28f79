// The writer and reader driven from scripts against the same classes driven from C++.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_lua.h"
#include "net/head_formater.h"
#include "net/net_reader.h"
#include "net/net_writer.h"
#include "net_lua_fixture.h"

namespace {

using netluatest::NetLuaTest;

// Moves byte strings between C++ and Lua globals, so that both sides of a comparison can hold zero
// bytes.
class WireTest : public NetLuaTest {
 protected:
  // Sets a global Lua string holding any bytes.
  void SetGlobalBytes(const char* name, const Bytes& bytes) {
    // The length is passed explicitly; a call taking a C string would stop at the first zero byte.
    lua_pushlstring(state_.L(), reinterpret_cast<const char*>(bytes.data()), bytes.size());
    lua_setglobal(state_.L(), name);
  }
  Bytes GlobalBytes(const char* name) {
    lua_getglobal(state_.L(), name);
    size_t n = 0;
    const char* s = lua_tolstring(state_.L(), -1, &n);
    // The bytes are copied before the pop, because Lua owns the string and may free it once it is
    // off the stack. A global that is neither string nor number gives a null pointer and so an
    // empty result.
    Bytes out = s ? Bytes(s, s + n) : Bytes{};
    lua_pop(state_.L(), 1);
    return out;
  }
};

// Little-endian package bytes for the reader tests.
class PackageBuilder {
 public:
  // Copies the value's memory as it stands, so the byte order is the host's: little-endian
  // packages need a little-endian host. T must be trivially copyable. The template argument fixes
  // the field's width, which is why callers spell it out.
  template <class T>
  PackageBuilder& Put(T v) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &v, sizeof(T));
    bytes_.insert(bytes_.end(), raw, raw + sizeof(T));
    return *this;
  }
  // Writes a four-byte length and then the bytes, with no terminator: "in" becomes 2, 0, 0, 0,
  // 'i', 'n'.
  PackageBuilder& Text(const std::string& s) {
    Put<int32_t>(int32_t(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  PackageBuilder& Raw(const Bytes& b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  // Gives a reference into the builder. On a temporary builder the result has to be copied within
  // the same statement, as the tests do by storing it in a `Bytes`.
  const Bytes& bytes() const { return bytes_; }
  // The header (status, message id, description, action id, time) before `body`.
  static Bytes Package(int32_t status, int32_t msgId, const std::string& description, int32_t actionId,
                       const std::string& time, const Bytes& body) {
    // The head is built first because the leading length depends on it. That length counts its own
    // four bytes: with "ok" and "2026-12-23" the header takes 4 + 4 + 6 + 4 + 14 = 32 bytes, so
    // the first field is 36 plus the body's size.
    PackageBuilder head;
    head.Put<int32_t>(status).Put<int32_t>(msgId).Text(description).Put<int32_t>(actionId).Text(time).Raw(body);
    PackageBuilder whole;
    whole.Put<int32_t>(int32_t(head.bytes().size() + 4)).Raw(head.bytes());
    return whole.bytes();
  }

 private:
  Bytes bytes_;
};

TEST_F(WireTest, ScriptBuiltRequestMatchesTheNativeOne) {
  // The native writer gets the same calls in the same order as the script below, and the two posts
  // must agree byte for byte. A field added or moved on one side needs the same change on the
  // other.
  NetWriter native;
  native.SetMd5Key("k3y");
  native.SetSessionID(std::string("s-1"));
  // This is 2^53 - 1, the top of the range in which a double holds each whole number exactly, so
  // it passes through a Lua number unrounded.
  native.SetUserID(9007199254740991ull);
  native.SetStime(std::string("20260101"));
  native.WriteActionId(1001);
  native.WriteInt32("n", -7);
  native.WriteFloat("f", 1.25f);
  native.WriteInt64("big", 1234567890123ull);
  // The largest value of 16 bits.
  native.WriteWord("w", 65535);
  native.WriteString("name", std::string("a b&c=d/é"));
  // `nullopt` is the counterpart of the script's nil, which is a different case from an empty
  // string.
  native.WriteString("none", std::nullopt);
  Bytes expected = native.PostData();

  Run(R"(
    local w = NetWriter.New()
    w:SetMd5Key("k3y")
    w:SetSessionID("s-1")
    w:SetUserID(9007199254740991)
    w:SetStime("20260101")
    w:WriteActionId(1001)
    w:WriteInt32("n", -7)
    w:WriteFloat("f", 1.25)
    w:WriteInt64("big", 1234567890123)
    w:WriteWord("w", 65535)
    w:WriteString("name", "a b&c=d/é")
    w:WriteString("none", nil)
    posted = w:PostData()
    assert(w.MsgId == 5 and w.UserID == 9007199254740991 and w.St == "20260101")
    assert(w.IsGet == false and w.ResponseContentType == 0 and w.IsSocket == false)
    w.IsSocket = true
    assert(w.IsSocket == true)
    assert(NetWriter.GetMd5String("abc") == "900150983cd24fb0d6963f7d28e17f72")
  )");
  // Compared as bytes in C++, so a difference in length or after a zero byte is caught as well.
  EXPECT_EQ(GlobalBytes("posted"), expected);
  EXPECT_EQ(native.MsgId(), 5);
}

// Both parts contain a zero byte, which would cut them short if the binding passed C strings. Lua
// compares strings over their full length, so the script itself can do the check.
TEST_F(WireTest, HeadAndBodyFormPostsTheBytesAsGiven) {
  NetWriter native;
  native.SetHeadBuffer(Bytes{1, 0, 2});
  native.SetBodyData(Bytes{'x', 0});
  SetGlobalBytes("expected", native.PostData());
  Run(R"(
    local w = NetWriter.New()
    w:SetHeadBuffer("\1\0\2")
    w:SetBodyData("x\0")
    assert(w:PostData() == expected)
  )");
}

TEST_F(WireTest, GettersReadAPreparedPackage) {
  // The record's size counts itself: 4 for the size, 4 for the 7, 4 + 2 for "in" and 4 for the 99,
  // which makes 18. The script leaves the 99 unread, so RecordEnd has to find the record's end
  // from this size.
  Bytes record = PackageBuilder().Put<int32_t>(4 + 4 + 4 + 2 + 4).Put<int32_t>(7).Text("in").Put<int32_t>(99).bytes();
  // The reader moves forward through these fields, so their order and widths must match the
  // script's reads below. Most values sit outside the range of the neighbouring type, such as 255
  // against a signed byte or 65000 against a signed short, so a getter with the wrong sign or
  // width shows up.
  Bytes body = PackageBuilder()
                   .Put<uint8_t>(255)
                   .Put<int8_t>(-2)
                   .Put<int16_t>(-300)
                   .Put<uint16_t>(65000)
                   .Put<int32_t>(-70000)
                   .Put<uint32_t>(4000000000u)
                   .Put<float>(1.5f)
                   .Put<double>(0.25)
                   .Put<uint64_t>(1ull << 40)
                   .Put<int64_t>(-(1ll << 40))
                   .Put<int64_t>(1ll << 33)
                   .Put<uint8_t>(1).Put<uint8_t>(2).Put<uint8_t>(3).Put<uint8_t>(4)  // big-endian 0x01020304
                   .Raw(record)
                   .Put<int64_t>(86400)
                   .Text("h\xc3\xa9llo")
                   .Text(std::string("\0\1\2", 3))
                   .Raw({'a', 'b', 'x', 'y', 'z'})
                   .Put<uint8_t>(0).Put<uint8_t>(0).Put<uint8_t>(0).Put<uint8_t>(2).Raw({'b', 'e'})
                   .Put<uint8_t>(6)
                   .bytes();
  SetGlobalBytes("package", PackageBuilder::Package(0, 77, "ok", 3001, "2026-12-23", body));
  // A native reader decodes the same eight bytes, so the expected date is whatever the C++ class
  // makes of 86400 rather than a date written down here. SetBuffer takes bare bytes, with no
  // package header before them.
  NetReader native(std::make_shared<DefaultHeadFormater>());
  native.SetBuffer(PackageBuilder().Put<int64_t>(86400).bytes());
  NetDateTime day = native.GetDateTime();
  RegisterUtilityClasses(state_);  // GetDateTime gives the utilities' DateTime

  // ReverseInt joins 1, 2, 3, 4 from the high end: 16777216 + 131072 + 768 + 4 = 16909060.
  // ReadBytes without a count takes its length from the stream; ReadBytes(2) and GetString(3) take
  // that many raw bytes. The two reads past the end need the body to finish exactly at the record
  // number.
  Run(R"(
    local r = NetReader.New()
    assert(r.Success == false and r.StatusCode == 10000 and r.Description == "")
    assert(r:PushNetStream(package, 1, 0) == true)
    assert(r.Success and r.StatusCode == 0 and r.Description == "ok" and r.ActionId == 3001)
    assert(r.RmId == 77 and r.StrTime == "2026-12-23")
    bodyLength = #r.Buffer
    assert(r:GetByte() == 255 and r:GetSByte() == -2 and r:GetShort() == -300 and r:GetUShort() == 65000)
    assert(r:GetInt() == -70000 and r:GetUInt() == 4000000000)
    assert(r:GetFloat() == 1.5 and r:GetDouble() == 0.25)
    assert(r:GetULong() == 2^40 and r:GetLong() == -2^40 and r:ReadInt64() == 2^33)
    assert(r:ReverseInt() == 16909060)
    assert(r:RecordBegin() == true)
    assert(r:GetInt() == 7 and r:ReadString() == "in")
    r:RecordEnd()  -- skips the field this script does not know
    day = r:GetDateTime()
    assert(r:ReadString() == "h\195\169llo")
    assert(r:ReadBytes() == "\0\1\2")
    assert(r:ReadBytes(2) == "ab" and r:GetString(3) == "xyz")
    assert(r:ReadReverseString() == "be")
    assert(r:GetRecordNumber() == 6)
    -- past the end: neutral values; only GetRecordNumber raises
    assert(r:GetInt() == 0 and r:ReadString() == "")
    assert(not pcall(r.GetRecordNumber, r))
  )");
  // `Buffer` was measured right after the push: it holds the 109 bytes of the body without the
  // header.
  EXPECT_EQ(Eval("bodyLength"), std::to_string(body.size()));
  // Compared field by field as text, since the script's DateTime and the native NetDateTime are
  // different types.
  EXPECT_EQ(Eval("day.Year .. '-' .. day.Month .. '-' .. day.Day .. ' ' .. day.Hour .. ':' .. day.Minute .. ':' .. day.Second"),
            std::to_string(day.Year) + "-" + std::to_string(day.Month) + "-" + std::to_string(day.Day) + " " +
                std::to_string(day.Hour) + ":" + std::to_string(day.Minute) + ":" + std::to_string(day.Second));
}

TEST_F(WireTest, BadPackagesAndStreams) {
  // The first package declares 9 bytes but has 4, so it is refused and the reader keeps its
  // starting status. SetBuffer then shows that the same reader is still usable after a refusal.
  // Input that is not gzip gives an empty string instead of an error.
  Run(R"(
    local r = NetReader.New()
    assert(r:PushNetStream("\9\0\0\0", 1, 0) == false)
    assert(r.Success == false and r.StatusCode == 10000)
    r:SetBuffer("\5\0\0\0")
    assert(r:GetInt() == 5)
    assert(NetReader.Decompression("not gzip") == "")
    local z = GzipUtils.Compress("inner")
    assert(NetReader.Decompression(z) == "inner")
  )");
}

TEST_F(WireTest, PackageFieldsAndUserData) {
  // Lua compares tables by identity, so `p.UserData == t` holds when the very same table comes
  // back, not a copy. Setting it to nil must clear it again.
  Run(R"(
    local p = SocketPackage.New()
    p.ActionId = 1001; p.MsgId = 4; p.HasLoading = true; p.ErrorMsg = "e"; p.ErrorCode = 3; p.IsOverTime = true
    assert(p.ActionId == 1001 and p.MsgId == 4 and p.HasLoading and p.ErrorMsg == "e" and p.ErrorCode == 3)
    assert(p.IsOverTime and p.Reader == nil and p.Action == nil and p.UserData == nil)
    local t = {}
    p.UserData = t
    assert(p.UserData == t)
    p.UserData = nil
    assert(p.UserData == nil)
    p.Reader = NetReader.New()
    assert(p.Reader.StatusCode == 10000)
  )");
}

}  // namespace
