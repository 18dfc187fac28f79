/*
 * Checks decimal truncation against a table, and random integers by their bounds, since a single
 * draw can't be predicted unless the range leaves one result.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "util/math_utils.h"
#include "util/random_helper.h"

namespace {

TEST(MathUtils, Truncate) {
  struct Case {
    double number;
    int digits;
    double expected;
  } cases[] = {
      {-1.239, 2, -1.23},
      {1.239, 2, 1.23},
      {0.29, 2, 0.29},          // 0.29 × 100 is 28.999999999999996 in binary
      {-0.29, 2, -0.29},
      {1.005, 3, 1.005},
      {2.5, 0, 2},
      {-2.5, 0, -2},
      {-0.4, 0, 0},
      {1.23456789012, 9, 1.234567890},
      {123.456, 1, 123.4},
      {7.0, 5, 7.0},
      {1.239, -1, 1},           // clamped to 0 digits
      {1.23456789012345, 12, 1.234567890},  // clamped to 9 digits
  };
  // EXPECT_DOUBLE_EQ takes -0.0 as equal to 0, so the -0.4 case passes with either sign of zero.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(MathUtils::Truncate(c.number, c.digits), c.expected)
      << c.number << " to " << c.digits;
}

TEST(RandomHelper, RangeIntStaysInTheHalfOpenRange) {
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    int n = RandomHelper::RangeInt(3, 7);
    ASSERT_GE(n, 3);
    ASSERT_LT(n, 7);
    seen.insert(n);
  }
  // Only 3 to 6 are possible; with even draws, 2000 of them practically cannot miss one.
  EXPECT_EQ(seen.size(), 4u);
  for (int i = 0; i < 100; ++i) {
    // The width is 2^32 - 1, so subtracting these bounds as int would overflow.
    int n = RandomHelper::RangeInt(INT_MIN, INT_MAX);
    ASSERT_LT(n, INT_MAX);
  }
  EXPECT_EQ(RandomHelper::RangeInt(-5, -4), -5);
}

TEST(RandomHelper, EmptyRangeGivesMin) {
  EXPECT_EQ(RandomHelper::RangeInt(5, 5), 5);
  EXPECT_EQ(RandomHelper::RangeInt(9, 2), 9);
  EXPECT_EQ(RandomHelper::RangeInt(INT_MAX, INT_MIN), INT_MAX);
}

}  // namespace
