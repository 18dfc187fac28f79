/*
 * Pins the exact text and bytes NetWriter produces: the url-encoded "d=" form, the same text
 * behind a 4-byte length for sockets, and the raw head-and-body form. A writer is stateful, since
 * parameters pile up until ResetData and message ids advance on resets and session changes, so the
 * tests build their own writer and count ids from 1. Some outputs also go through the server's
 * RequestText parser, which shows that both ends agree on escaping and signature.
 */
#include "net/net_writer.h"

#include <gtest/gtest.h>

#include "bcserver/request_text.h"
#include "net/head_formater.h"

namespace {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

TEST(NetWriter, FirstRequestCarriesMsgIdOneAndEmptySession) {
  NetWriter w;
  // The text already carries id 1 on construction, and MsgId() gives the next id to be stamped,
  // one ahead of the text.
  EXPECT_EQ(w.ParamText(), "MsgId=1&Sid=&Uid=0&St=");
  EXPECT_EQ(w.MsgId(), 2);
}

TEST(NetWriter, SessionSettersStampAndConsumeIds) {
  NetWriter w;
  w.SetSessionID(std::nullopt);  // changes nothing, consumes nothing
  EXPECT_EQ(w.MsgId(), 2);
  w.SetSessionID(std::string("s1"));
  w.SetUserID(77);
  w.SetStime(std::string("2024-01-01 10:00:00"));
  // The three setters took ids 2, 3 and 4. Each restamps the text, so only the last id shows, and
  // the counter stands at 5.
  EXPECT_EQ(w.ParamText(), "MsgId=4&Sid=s1&Uid=77&St=2024-01-01 10:00:00");
  EXPECT_EQ(w.MsgId(), 5);
}

TEST(NetWriter, CounterWrapsAfterLargestId) {
  EXPECT_EQ(NetWriter::NextMsgId(1), 2);
  // The largest id is 2147483646, one below the int32 maximum. After it comes 1, never 0.
  EXPECT_EQ(NetWriter::NextMsgId(2147483645), 2147483646);
  EXPECT_EQ(NetWriter::NextMsgId(2147483646), 1);
}

TEST(NetWriter, ValueFormsAndEscaping) {
  NetWriter w;
  w.WriteInt32("i", -5);
  w.WriteFloat("f", 1.5f);
  w.WriteFloat("g", 0.1f);
  w.WriteFloat("e", 1e10f);
  w.WriteInt64("u", 18446744073709551615ull);
  w.WriteWord("w", 65535);
  // A missing string writes no parameter at all, while an empty one writes "empty=".
  w.WriteString("k", std::nullopt);
  w.WriteString("empty", std::string());
  // The two UTF-8 bytes of é are escaped one by one, in lower-case hex: %c3%a9.
  w.WriteString("s", std::string("a b&c=d/é"));
  w.WriteActionId(1001);
  EXPECT_EQ(w.ParamText(),
            "MsgId=1&Sid=&Uid=0&St=&i=-5&f=1.5&g=0.1&e=1E+10&u=18446744073709551615&w=65535&empty=&s=a+b%26c%3dd%2f%"
            "c3%a9&actionId=1001");
}

TEST(NetWriter, UrlEncodeKeepsUnreservedAndEscapesTheRest) {
  EXPECT_EQ(NetWriter::url_encode("AZaz09()*-._~"), "AZaz09()*-._~");
  EXPECT_EQ(NetWriter::url_encode(" !\"#$%&'+,/:;<=>?@[\\]^`{|}"),
            "+%21%22%23%24%25%26%27%2b%2c%2f%3a%3b%3c%3d%3e%3f%40%5b%5c%5d%5e%60%7b%7c%7d");
  EXPECT_EQ(NetWriter::url_encode(std::string("\x01\x7f", 2)), "%01%7f");
}

// NUL is a control byte like any other: escaped in both passes, so it reaches
// the server intact and the request text never carries a raw 0x00.
TEST(NetWriter, NulIsEscapedInValuesAndSessionFields) {
  EXPECT_EQ(NetWriter::url_encode(std::string("a\0b", 3)), "a%00b");
  NetWriter w;
  w.SetSessionID(std::string("s\0t", 3));
  w.WriteString("z", std::string("a\0b", 3));
  Bytes wire = w.PostData();
  std::string text = Text(wire);
  EXPECT_EQ(text.find('\0'), std::string::npos) << "raw NUL on the wire";
  // Session fields are escaped once, by the outer pass, so NUL becomes %00. Values are escaped by
  // WriteString first, and the outer pass then turns that % into %25, giving %2500.
  EXPECT_NE(text.find("Sid%3ds%00t"), std::string::npos) << text;
  EXPECT_NE(text.find("z%3da%2500b"), std::string::npos) << text;
  auto parsed = bcserver::RequestText::Parse(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->Get("Sid"), std::string("s\0t", 3));
  EXPECT_EQ(parsed->Get("z"), std::string("a\0b", 3));
  EXPECT_TRUE(parsed->SignatureMatches(""));
}

TEST(NetWriter, Md5IsLowerHexOfRfc1321) {
  EXPECT_EQ(NetWriter::GetMd5String(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(NetWriter::GetMd5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(NetWriter::GetMd5String(Bytes{'a', 'b', 'c'}), "900150983cd24fb0d6963f7d28e17f72");
}

// The worked example: counter 5, "k" = "a b".
TEST(NetWriter, HttpAndSocketFormsOfTheSameRequest) {
  NetWriter w;
  // Construction took id 1, so four resets bring the text to id 5.
  for (int i = 0; i < 4; ++i) w.ResetData();
  w.WriteString("k", std::string("a b"));
  ASSERT_EQ(w.ParamText(), "MsgId=5&Sid=&Uid=0&St=&k=a+b");
  // The digest covers the parameter text before the outer encoding, where the space is "+" and not
  // yet "%2b".
  std::string sign = NetWriter::GetMd5String("MsgId=5&Sid=&Uid=0&St=&k=a+b");
  std::string http = Text(w.PostData());
  EXPECT_EQ(http, "d=MsgId%3d5%26Sid%3d%26Uid%3d0%26St%3d%26k%3da%2bb%26sign%3d" + sign);
  EXPECT_EQ(w.PostText(), http);

  w.IsSocket = true;
  Bytes socket = w.PostData();
  ASSERT_GE(socket.size(), 4u);
  // The top byte is widened before the shift, as shifting it as an int could reach the sign bit.
  uint32_t len = socket[0] | socket[1] << 8 | socket[2] << 16 | uint32_t(socket[3]) << 24;
  EXPECT_EQ(len, socket.size() - 4);
  EXPECT_EQ(std::string(socket.begin() + 4, socket.end()), "?" + http);
}

TEST(NetWriter, SigningKeyIsAppendedBeforeDigestAndServerAgrees) {
  NetWriter w;
  w.SetMd5Key("secret");
  w.WriteString("name", std::string("x y"));
  std::string wire = Text(w.PostData());
  auto parsed = bcserver::RequestText::Parse(wire);
  ASSERT_TRUE(parsed);
  // PostData leaves the parameters in place, so ParamText still gives the signed text here.
  EXPECT_EQ(parsed->sign, NetWriter::GetMd5String(w.ParamText() + "secret"));
  EXPECT_TRUE(parsed->SignatureMatches("secret"));
  EXPECT_FALSE(parsed->SignatureMatches(""));
  EXPECT_EQ(parsed->Get("name"), "x y");
}

TEST(NetWriter, RawFormIsLengthHeadBody) {
  NetWriter w;
  w.SetHeadBuffer(Bytes{1, 2, 3});
  w.SetBodyData(Bytes{9});
  // The prefix counts the head alone: 3 for {1, 2, 3}, with the body byte 9 following uncounted.
  EXPECT_EQ(w.PostData(), (Bytes{3, 0, 0, 0, 1, 2, 3, 9}));
  w.SetBodyData(std::nullopt);  // a missing body is stored as an empty one
  EXPECT_EQ(w.GetDataBuffer(), (Bytes{3, 0, 0, 0, 1, 2, 3}));
  w.ResetData();  // back to the text form
  EXPECT_EQ(Text(w.PostData()).rfind("d=MsgId", 0), 0u);
}

}  // namespace

namespace {

// The worked example of docs/protocol.md, byte for byte.
TEST(NetWriter, DocumentedHeartbeatFrame) {
  NetWriter w;
  w.IsSocket = true;
  Bytes frame = DefaultHeadFormater().BuildHearbeatPackage(w);
  std::string expected =
      "?d=MsgId%3d1%26Sid%3d%26Uid%3d0%26St%3d%26actionId%3d1%26sign%3d1f73cee2dae9cde1754cda5505c355b5";
  // 4 prefix bytes plus 0x60 = 96 bytes of text.
  ASSERT_EQ(frame.size(), 100u);
  EXPECT_EQ((Bytes{frame.begin(), frame.begin() + 4}), (Bytes{0x60, 0, 0, 0}));
  EXPECT_EQ(std::string(frame.begin() + 4, frame.end()), expected);
  EXPECT_EQ(w.MsgId(), 3);  // building the heartbeat consumed an id
}

}  // namespace
