// RectF and Box3: the derived corners, and setting one edge keeps the
// opposite one.
#include <gtest/gtest.h>

#include <functional>

#include "serialization/value_types.h"

namespace {

using engine::Box3;
using engine::RectF;
using engine::Vec3;

// Each row starts from x 1, y 2, width 3 and height 4, so the far corner is (4, 6). Setting yMin
// to 5 leaves yMax at 6 and the height becomes 6 - 5 = 1. Setting yMax to 0 gives 0 - 2 = -2: a
// negative size is kept, neither clamped nor swapped.
TEST(RectF, SettingAnEdgeKeepsTheOppositeEdge) {
  struct Case {
    const char* name;
    std::function<void(RectF&)> set;
    RectF expected;
  };
  const Case cases[] = {
      {"xMin", [](RectF& r) { r.SetXMin(0); }, {0, 2, 4, 4}},
      {"yMin", [](RectF& r) { r.SetYMin(5); }, {1, 5, 3, 1}},
      {"xMax", [](RectF& r) { r.SetXMax(10); }, {1, 2, 9, 4}},
      {"yMax", [](RectF& r) { r.SetYMax(0); }, {1, 2, 3, -2}},
  };
  for (const Case& c : cases) {
    RectF r{1, 2, 3, 4};
    c.set(r);
    EXPECT_EQ(r, c.expected) << c.name;
  }
  RectF r{1, 2, 3, 4};
  EXPECT_EQ(r.xMax(), 4);
  EXPECT_EQ(r.yMax(), 6);
  EXPECT_EQ(RectF::MinMaxRect(1, 2, 4, 6), r);
}

TEST(Box3, CornersFromCentreAndExtents) {
  Box3 b{{1, 2, 3}, {1, 1, 1}};
  EXPECT_EQ(b.min(), (Vec3{0, 1, 2}));
  EXPECT_EQ(b.max(), (Vec3{2, 3, 4}));
  b.SetMin({-2, 1, 2});  // the max corner stays
  EXPECT_EQ(b.max(), (Vec3{2, 3, 4}));
  EXPECT_EQ(b.center, (Vec3{0, 2, 3}));
  // The lower corner stays at (-2, 1, 2), so the half sizes become (1, 0, 0): a box may be flat.
  b.SetMax({0, 1, 2});
  EXPECT_EQ(b.min(), (Vec3{-2, 1, 2}));
  EXPECT_EQ(b.extents, (Vec3{1, 0, 0}));
}

}  // namespace
