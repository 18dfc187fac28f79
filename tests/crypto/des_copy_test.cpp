/*
 * Checks the range rules of an array copy and the result of a right shift. A bad range throws
 * invalid_argument and leaves the destination as it was, while an empty range that begins right at
 * the end is still valid. The table drives both outcomes on 8-entry arrays, and the tests after it
 * add missing arrays, overlap and negative shift operands.
 */
#include "net/crypto/des_copy.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

namespace {

struct CopyCase {
  const char* name;
  int srcIndex;
  int dstIndex;
  int count;
  bool fits;
};

// Source and destination both hold 8 entries.
const CopyCase kCopyCases[] = {
    {"Whole", 0, 0, 8, true},
    {"TailToHead", 5, 0, 3, true},
    {"HeadToTail", 0, 5, 3, true},
    {"NothingAtTheEnd", 8, 8, 0, true},
    {"NegativeSource", -1, 0, 1, false},
    {"NegativeDestination", 0, -1, 1, false},
    {"NegativeCount", 0, 0, -1, false},
    {"SourceOverrun", 6, 0, 3, false},
    {"DestinationOverrun", 0, 6, 3, false},
    {"StartPastTheEnd", 9, 0, 0, false},
    {"HugeCountDoesNotWrap", 1, 1, 0x7FFFFFFF, false},
};

class DesCopyRanges : public testing::TestWithParam<CopyCase> {};

TEST_P(DesCopyRanges, CopiesWhatFitsAndRejectsTheRestUntouched) {
  const CopyCase& c = GetParam();
  const std::array<std::uint8_t, 8> src{1, 2, 3, 4, 5, 6, 7, 8};
  std::array<std::uint8_t, 8> dst{};
  if (!c.fits) {
    EXPECT_THROW(DesCopy::Copy(src, c.srcIndex, dst, c.dstIndex, c.count), std::invalid_argument);
    EXPECT_EQ(dst, (std::array<std::uint8_t, 8>{}));
    return;
  }
  DesCopy::Copy(src, c.srcIndex, dst, c.dstIndex, c.count);
  for (int i = 0; i < 8; ++i) {
    // TailToHead copies 3 entries from index 5 to index 0, so dst begins 6, 7, 8 and the rest
    // stays 0.
    bool copied = i >= c.dstIndex && i < c.dstIndex + c.count;
    EXPECT_EQ(dst[i], copied ? src[i - c.dstIndex + c.srcIndex] : 0) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Ranges, DesCopyRanges, testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DesCopy, RejectsAMissingArray) {
  std::array<std::uint8_t, 4> dst{};
  // An empty span is refused even for a count of 0, unlike NothingAtTheEnd, whose arrays exist.
  EXPECT_THROW(DesCopy::Copy({}, 0, dst, 0, 0), std::invalid_argument);
  EXPECT_THROW(DesCopy::Copy(dst, 0, {}, 0, 0), std::invalid_argument);
}

TEST(DesCopy, HandlesOverlappingRangesOfOneArray) {
  std::array<std::uint8_t, 6> bits{1, 2, 3, 4, 5, 6};
  // Copying forward one entry at a time would read entries already overwritten and end in 1, 2, 1,
  // 2, 1, 2.
  DesCopy::Copy(bits, 0, bits, 2, 4);
  EXPECT_EQ(bits, (std::array<std::uint8_t, 6>{1, 2, 1, 2, 3, 4}));
}

TEST(DesCopy, MoveByteShiftsInZeros) {
  EXPECT_EQ(DesCopy::MoveByte(0xAB, 4), 0xA);
  EXPECT_EQ(DesCopy::MoveByte(-1, 28), 0xF);
  // As 32 bits, -16 is 0xFFFFFFF0; a shift that keeps the sign would give -1.
  EXPECT_EQ(DesCopy::MoveByte(-16, 4), 0x0FFFFFFF);
}

}  // namespace
