/*
 * Checks the reader that cuts a byte stream into frames, each a four-byte little-endian length
 * followed by the payload. Bytes go in through Feed in pieces of any size, and each completed
 * payload is handed to a callback in order. Unfinished bytes wait inside the reader for the next
 * call. A length outside the limit makes Feed fail.
 */
#include "net/frame_reader.h"

#include <gtest/gtest.h>

#include "net_test_support.h"

namespace {

using nettest::Frame;

struct Collected {
  std::vector<Bytes> payloads;
  FrameReader::PayloadHandler handler() {
    // Copies the bytes out, so the payloads stay valid after Feed returns. The lambda holds this,
    // so the Collected object must outlive the handler.
    return [this](const uint8_t* p, size_t n) { payloads.emplace_back(p, p + n); };
  }
};

TEST(FrameReader, CutsFramesAcrossAnySplit) {
  Bytes stream;
  // The empty payload tests a bare length between two frames, and the 300 bytes need more than one
  // byte of the length.
  std::vector<Bytes> expected = {{1, 2, 3}, {}, Bytes(300, 7), {9}};
  for (const Bytes& p : expected) {
    Bytes f = Frame(p);
    stream.insert(stream.end(), f.begin(), f.end());
  }
  // Pieces of 1 to 3 bytes split even the length itself, while the last size feeds all the frames
  // at once.
  for (size_t chunk : {size_t(1), size_t(2), size_t(3), size_t(5), size_t(64), stream.size()}) {
    FrameReader reader;
    Collected c;
    for (size_t at = 0; at < stream.size(); at += chunk)
      ASSERT_TRUE(reader.Feed(stream.data() + at, std::min(chunk, stream.size() - at), c.handler()));
    EXPECT_EQ(c.payloads, expected) << "chunk " << chunk;
    EXPECT_EQ(reader.pendingBytes(), 0u);
  }
}

TEST(FrameReader, ZeroLengthFrameAtTheEndWaitsForMoreBytes) {
  FrameReader reader;
  Collected c;
  Bytes zero = Frame({});
  // An empty frame at the end of the input is held back. It is delivered first, ahead of {5}, once
  // more bytes arrive.
  ASSERT_TRUE(reader.Feed(zero.data(), zero.size(), c.handler()));
  EXPECT_TRUE(c.payloads.empty());
  Bytes next = Frame({5});
  ASSERT_TRUE(reader.Feed(next.data(), next.size(), c.handler()));
  EXPECT_EQ(c.payloads, (std::vector<Bytes>{{}, {5}}));
}

TEST(FrameReader, LengthsOutsideTheLimitAreRefused) {
  for (int32_t declared : {-1, 1025, 0x7FFFFFFF}) {
    FrameReader reader(1024);
    Collected c;
    Bytes head(4);
    // The cast to unsigned makes the shift well defined for -1 and yields four 0xFF bytes. 1025
    // becomes 01 04 00 00.
    for (int i = 0; i < 4; ++i) head[i] = uint8_t(uint32_t(declared) >> (8 * i));
    // One byte follows the length, because a length on its own may just be waiting for more, as in
    // the test above.
    head.push_back(0);
    std::string error;
    EXPECT_FALSE(reader.Feed(head.data(), head.size(), c.handler(), &error)) << declared;
    EXPECT_NE(error.find(std::to_string(declared)), std::string::npos);
    EXPECT_EQ(reader.pendingBytes(), 0u);  // nothing buffered
  }
  // The limit is inclusive: 1024 bytes pass, 1025 were refused above.
  FrameReader atLimit(1024);
  Collected c;
  Bytes f = Frame(Bytes(1024, 1));
  EXPECT_TRUE(atLimit.Feed(f.data(), f.size(), c.handler()));
  EXPECT_EQ(c.payloads.size(), 1u);
}

}  // namespace
