/*
 * Checks how NetReader takes a package apart: first the header, then the body through typed
 * getters that share one position. Most packages are built with the server's ResponseWriter, so
 * both sides of the format are tested together, and a few are laid out by hand to reach cases the
 * writer does not make. PushNetStream has to succeed before the getters are of use. Reading past
 * the end is no exception: it logs, gives a neutral value and, outside a record, leaves the
 * position where it was.
 */
#include "net/net_reader.h"

#include <gtest/gtest.h>

#include <ctime>

#include "bcserver/response_writer.h"
#include "net/read_value.h"
#include "net/zlib_gzip.h"
#include "net_test_support.h"

namespace {

using bcserver::ResponseWriter;

std::shared_ptr<NetReader> Reader() { return std::make_shared<NetReader>(std::make_shared<DefaultHeadFormater>()); }

// Wraps the body in a valid header with status 0, so a test can start reading at position 0 of the
// body. The action id matters only where a log message ends with it.
std::shared_ptr<NetReader> WithBody(const ResponseWriter& w, int32_t actionId = 42) {
  auto r = Reader();
  EXPECT_TRUE(r->PushNetStream(w.Package(0, 3, "ok", actionId, "t"), NetworkType::Socket, ResponseContentType::Stream));
  return r;
}

TEST(NetReaderHeader, ParsesFieldsInWireOrder) {
  ResponseWriter w;
  w.Write<int32_t>(7);
  auto r = Reader();
  ASSERT_TRUE(r->PushNetStream(w.Package(5, 99, "bad thing", 2001, "2024-05-06 07:08:09"), NetworkType::Socket,
                               ResponseContentType::Stream));
  EXPECT_FALSE(r->Success());
  EXPECT_EQ(r->StatusCode(), 5);
  EXPECT_EQ(r->RmId(), 99);
  EXPECT_EQ(r->Description(), "bad thing");
  EXPECT_EQ(r->ActionId(), 2001);
  EXPECT_EQ(r->StrTime(), "2024-05-06 07:08:09");
  // The buffer holds the body alone, so positions count from after the header.
  EXPECT_EQ(r->Buffer(), (Bytes{7, 0, 0, 0}));
  EXPECT_EQ(r->GetInt(), 7);
}

TEST(NetReaderHeader, RejectedPackagesLeaveNoHeader) {
  Bytes good = ResponseWriter().Package(0, 1, "desc", 1, "t");
  Bytes wrongLength = good;
  // The first four bytes state the length of the whole package, and one more than the real size
  // must be refused.
  wrongLength[0] += 1;
  Bytes truncated = ResponseWriter().Package(0, 1, "desc", 1, "t");
  // Length, status and message id take 12 bytes, so 14 ends within the description's count.
  // Setting the first byte to 14 keeps the stated length right, so that only the header parsing
  // can refuse the package.
  truncated.resize(14);  // inside the description
  truncated[0] = 14;
  Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {{"empty", {}}, {"length differs", wrongLength}, {"truncated header", truncated}, {"negative", negative}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nettest::LogCapture log;
    auto r = Reader();
    EXPECT_FALSE(r->PushNetStream(c.data, NetworkType::Socket, ResponseContentType::Stream));
    EXPECT_FALSE(r->Success());
    // The status reads 10000 while no header has been accepted, so a rejected package cannot pass
    // for a success. Nothing of a partly read header may show either.
    EXPECT_EQ(r->StatusCode(), 10000);
    EXPECT_EQ(r->Description(), "");
    EXPECT_EQ(r->ActionId(), 0);
    EXPECT_TRUE(r->Buffer().empty());
    EXPECT_TRUE(log.Contains(" Failed: NetReader's pushNetStream parse head error: buffer Length " +
                             std::to_string(c.data.size())));
  }
}

TEST(NetReaderHeader, StringCountBelowOneIsEmptyAndTakesFourBytes) {
  for (int32_t count : {0, -1, -1000}) {
    Bytes p;
    auto put = [&](int32_t v) {
      for (int i = 0; i < 4; ++i) p.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    };
    // Holds the place of the package length, which is known only at the end.
    put(0);
    put(0);       // status
    put(8);       // msg id
    put(count);   // description
    put(1001);    // action id
    put(0);       // time
    p.push_back(0xAB);
    // The length counts itself: six ints of 4 bytes and one body byte make 25. One byte is enough
    // to store it.
    p[0] = uint8_t(p.size());
    auto r = Reader();
    ASSERT_TRUE(r->PushNetStream(p, NetworkType::Socket, ResponseContentType::Stream)) << count;
    EXPECT_EQ(r->Description(), "");
    EXPECT_EQ(r->ActionId(), 1001);
    EXPECT_EQ(r->Buffer(), Bytes{0xAB});
  }
}

TEST(NetReaderGetters, ReadEveryTypeLittleEndian) {
  ResponseWriter w;
  w.Write<uint8_t>(200).Write<int8_t>(-1).Write<int16_t>(-300).Write<uint16_t>(60000);
  w.Write<int32_t>(-70000).Write<uint32_t>(4000000000u).Write<float>(1.25f).Write<double>(-2.5);
  w.Write<uint64_t>(18000000000000000000ull).Write<int64_t>(-5).Write<int32_t>(0x01020304);
  w.WriteString("héllo").Write<int32_t>(3).Write<uint8_t>(1).Write<uint8_t>(2).Write<uint8_t>(3);
  // ReadReverseString expects its length with the highest byte first, so 0, 0, 0, 2 means two
  // characters.
  w.Write<uint8_t>(0).Write<uint8_t>(0).Write<uint8_t>(0).Write<uint8_t>(2).Write<uint8_t>('h').Write<uint8_t>('i');
  auto r = WithBody(w);
  EXPECT_EQ(r->GetByte(), 200);
  EXPECT_EQ(r->GetSByte(), -1);
  EXPECT_EQ(r->GetShort(), -300);
  EXPECT_EQ(r->GetUShort(), 60000);
  EXPECT_EQ(r->GetInt(), -70000);
  EXPECT_EQ(r->GetUInt(), 4000000000u);
  EXPECT_EQ(r->GetFloat(), 1.25f);
  EXPECT_EQ(r->GetDouble(), -2.5);
  EXPECT_EQ(r->GetULong(), 18000000000000000000ull);
  EXPECT_EQ(r->GetLong(), -5);
  // The bytes lie as 04 03 02 01, and reading them highest byte first gives 0x04030201.
  EXPECT_EQ(r->ReverseInt(), 0x04030201);
  EXPECT_EQ(r->ReadString(), "héllo");
  EXPECT_EQ(r->ReadBytes(), (Bytes{1, 2, 3}));
  EXPECT_EQ(r->ReadReverseString(), "hi");
  // A getter that took the wrong number of bytes would leave the position off the end.
  EXPECT_EQ(r->Position(), int32_t(r->Buffer().size()));
}

TEST(NetReaderGetters, ShortBodyLogsAndGivesNeutralValuesWithoutMoving) {
  ResponseWriter w;
  w.Write<uint8_t>(1).Write<uint8_t>(2).Write<uint8_t>(3);
  auto r = WithBody(w, 1234);
  nettest::LogCapture log;
  // Three bytes cannot hold an int. The failed reads below must not move, so that the short can
  // still take bytes 1 and 2 as 0x0201 and the byte the 3.
  EXPECT_EQ(r->GetInt(), 0);
  EXPECT_TRUE(log.Contains(" Failed: 长度越界 NetReader: getInt1234"));
  EXPECT_EQ(r->Position(), 0);
  EXPECT_EQ(r->GetDouble(), 0);
  EXPECT_FALSE(r->GetString(4));
  EXPECT_FALSE(r->ReadBytes(4));
  EXPECT_EQ(r->GetDateTime(), NetDateTime::MinValue());
  EXPECT_EQ(r->Position(), 0);
  // A length of zero is a valid empty string, unlike the missing value of a read that fails.
  EXPECT_EQ(r->GetString(0), "");
  EXPECT_EQ(r->GetShort(), 0x0201);
  EXPECT_EQ(r->GetByte(), 3);
  EXPECT_EQ(r->GetByte(), 0);
  EXPECT_TRUE(log.Contains(" Failed: 长度越界  NetReader: getBYTE "));
}

TEST(NetReaderGetters, NegativeLengthsAndRecordNumberPastEndAreNeutral) {
  ResponseWriter w;
  w.Write<int32_t>(-5).Write<int32_t>(-1);
  auto r = WithBody(w);
  nettest::LogCapture log;
  EXPECT_FALSE(r->ReadString());
  EXPECT_FALSE(r->ReadBytes());
  // The two length fields are consumed, 4 bytes each, even though the values they announce are
  // refused.
  EXPECT_EQ(r->Position(), 8);
  EXPECT_TRUE(log.Contains(" Failed: 长度越界 NetReader: getString"));
  EXPECT_TRUE(log.Contains(" Failed: 长度越界 NetReader: readBytes"));
  EXPECT_EQ(r->GetRecordNumber(), 0);
  EXPECT_TRUE(log.Contains("getRecordNumber"));
}

TEST(NetReaderGetters, DateTimeIsLocalTimeOfUnixSeconds) {
  ResponseWriter w;
  w.Write<int64_t>(0).Write<int64_t>(86400 * 365);
  auto r = WithBody(w);
  std::time_t zero = 0;
  std::tm tm{};
  // The expected fields come from the same local time zone, so the test holds wherever it runs. tm
  // counts years from 1900 and months from 0.
  localtime_r(&zero, &tm);
  NetDateTime d = r->GetDateTime();
  EXPECT_EQ(d, (NetDateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec}));
  std::time_t later = 86400 * 365;
  localtime_r(&later, &tm);
  EXPECT_EQ(r->GetDateTime().Year, tm.tm_year + 1900);
}

TEST(NetReaderRecords, OverrunConsumesButDoesNotCount) {
  ResponseWriter w;
  // A record's size includes its own 4 bytes, so 6 leaves room for the short only. The byte 9 lies
  // outside the record.
  w.Write<int32_t>(6).Write<int16_t>(0x1234).Write<uint8_t>(9).Write<uint8_t>(0x55);
  auto r = WithBody(w);
  nettest::LogCapture log;
  EXPECT_TRUE(r->RecordBegin());
  EXPECT_EQ(r->GetShort(), 0x1234);
  EXPECT_EQ(r->GetByte(), 0);
  EXPECT_TRUE(log.Contains(" Failed: 记录长度越界 NetReader: getBYTE"));
  r->RecordEnd();
  // The overrunning byte was consumed, giving 4 + 2 + 1 = 7, but it is not counted against the
  // record, so RecordEnd neither skips nor steps back.
  EXPECT_EQ(r->Position(), 7);  // one byte past the record's end
  EXPECT_EQ(r->GetByte(), 0x55);
}

TEST(NetReaderRecords, EmptyRecordAndEndWithoutRecord) {
  ResponseWriter w;
  // A size of 4 covers just the size field, so the record is empty.
  w.Write<int32_t>(4).Write<uint8_t>(1);
  auto r = WithBody(w);
  r->RecordEnd();  // nothing open: nothing happens
  EXPECT_EQ(r->Position(), 0);
  // False has two meanings. Here the record is empty but open, so RecordEnd is still due. Further
  // down the size itself cannot be read, and nothing is opened.
  EXPECT_FALSE(r->RecordBegin());
  EXPECT_EQ(r->RecordDepth(), 1u);
  r->RecordEnd();
  EXPECT_EQ(r->Position(), 4);
  EXPECT_EQ(r->GetByte(), 1);
  nettest::LogCapture log;
  EXPECT_FALSE(r->RecordBegin());
  EXPECT_TRUE(log.Contains(" Failed: 长度越界 NetReader: recordBegin "));
  EXPECT_EQ(r->RecordDepth(), 0u);
}

TEST(NetReaderRecords, NestedRecordsSkipFieldsOfNewerServers) {
  ResponseWriter w;
  w.BeginRecord().Write<int32_t>(1);
  // The inner record takes 4 + 4 + 4 + 9 = 21 bytes. The reader has used 8 of them when it ends
  // the record, so 13 are skipped and the outer record goes on with the 3.
  w.BeginRecord().Write<int32_t>(2).WriteString("new field").EndRecord();
  w.Write<int32_t>(3).Write<double>(4.5).EndRecord();
  w.Write<int32_t>(99);
  auto r = WithBody(w);
  ASSERT_TRUE(r->RecordBegin());
  EXPECT_EQ(r->GetInt(), 1);
  ASSERT_TRUE(r->RecordBegin());
  EXPECT_EQ(r->GetInt(), 2);
  r->RecordEnd();  // skips the string
  EXPECT_EQ(r->GetInt(), 3);
  r->RecordEnd();  // skips the double
  EXPECT_EQ(r->GetInt(), 99);
}

TEST(NetReaderRecords, BogusSizesNeverMoveOutsideTheBody) {
  // The first three sizes are less than the size field itself, and the last reaches far past the
  // 8-byte body. Only the bounds of the position are checked, not the values read.
  for (int32_t size : {-100, 0, 3, 1 << 30}) {
    ResponseWriter w;
    w.Write<int32_t>(size).Write<int32_t>(7);
    auto r = WithBody(w);
    r->RecordBegin();
    r->GetInt();
    r->RecordEnd();
    EXPECT_GE(r->Position(), 0) << size;
    EXPECT_LE(r->Position(), int32_t(r->Buffer().size())) << size;
  }
}

TEST(NetReaderJson, HeaderFromMembersMatchedWithoutCase) {
  auto r = Reader();
  std::string json = R"({"statecode":3,"STATEDESCRIPTION":"nope","vesion":"2.0","Data":{"a":1}})";
  nettest::LogCapture log;
  ASSERT_TRUE(r->PushNetStream(nettest::ToBytes(json), NetworkType::Http, ResponseContentType::Json));
  EXPECT_EQ(r->StatusCode(), 3);
  EXPECT_EQ(r->Description(), "nope");
  // A JSON answer fills no byte buffer; its Data member is read through ReadValue instead.
  EXPECT_TRUE(r->Buffer().empty());
  EXPECT_TRUE(log.Contains("response json:" + json));
  EXPECT_TRUE(log.Contains("parse json ok.nope"));
  EXPECT_EQ(ReadValue<nlohmann::json>(*r).at("a"), 1);

  // The first two are valid JSON but not objects, so they have no members to take a header from.
  for (std::string bad : {"null", "[1]", "{broken", ""}) {
    nettest::LogCapture badLog;
    auto b = Reader();
    EXPECT_FALSE(b->PushNetStream(nettest::ToBytes(bad), NetworkType::Http, ResponseContentType::Json)) << bad;
    EXPECT_EQ(b->StatusCode(), 10000);
    EXPECT_TRUE(badLog.Contains(" Failed: NetReader's pushNetStream parse error."));
  }
}

TEST(NetReaderDecompression, GunzipsAndRejectsOtherBytes) {
  Bytes plain(5000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 7);
  Bytes gz = net_gzip::Gzip(plain.data(), plain.size());
  EXPECT_TRUE(net_gzip::HasGzipMagic(gz.data(), gz.size()));
  EXPECT_EQ(NetReader::Decompression(gz), plain);
  nettest::LogCapture log;
  Bytes cut(gz.begin(), gz.begin() + gz.size() / 2);
  EXPECT_TRUE(NetReader::Decompression(cut).empty());
  // The plain bytes start with 0 and 7, not with the gzip magic. Each of the two refusals logs one
  // line.
  EXPECT_TRUE(NetReader::Decompression(plain).empty());
  EXPECT_EQ(log.Count("decompression failed"), 2u);
}

}  // namespace
