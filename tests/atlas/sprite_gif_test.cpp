/*
 * Checks the animation table from its stored bytes to the frames that are played. A
 * UISpriteGifConfig holds the stored lists, the manager turns them into a lookup by id, and each
 * frame works out its sprite id when first asked. Damaged tables, repeated ids and names that
 * match no sprite are covered too.
 */
#include "atlas/ui_sprite_gif.h"

#include <gtest/gtest.h>

#include "atlas/c_atlas_mng.h"
#include "atlas/catalogue_builder.h"

namespace {

// OffsetY and ScaleHeight are left at their defaults, which the layout test expects to be stored
// as zeros.
UIGifXMLList Animation(int32_t id, std::vector<std::string> frames) {
  UIGifXMLList list;
  list.ID = id;
  list.Width = 24;
  list.Height = 20;
  for (auto& name : frames) {
    UIGifXMLFrame f;
    f.SpriteName = name;
    f.fNextGapTime = 0.1f;
    f.OffsetX = 1;
    f.ScaleWidth = 24;
    list.frame.push_back(f);
  }
  return list;
}

std::vector<uint8_t> Written(UISpriteGifConfig& config) {
  CSerialize ar(SerializeType::write);
  config.Serialize(ar);
  auto b = ar.GetBuffer();
  return {b.begin(), b.begin() + ar.GetBufferSize()};
}

TEST(SpriteGifConfig, ByteLayoutAndRoundTrip) {
  UISpriteGifConfig config;
  config.gifList.push_back(Animation(3, {"a"}));
  const std::vector<uint8_t> expected = {
      0x01, 0x00, 0x00, 0x00,                          // animations
      0x03, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00,  // ID, Width, Height
      0x01, 0x00, 0x00, 0x00,                          // frames
      0x01, 0x00, 0x00, 0x00, 'a',                     // SpriteName
      0xCD, 0xCC, 0xCC, 0x3D,                          // 0.1
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // OffsetX, OffsetY
      0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // ScaleWidth, ScaleHeight
  };
  std::vector<uint8_t> bytes = Written(config);
  EXPECT_EQ(bytes, expected);
  UISpriteGifConfig back = UISpriteGifConfig::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  ASSERT_EQ(back.gifList.size(), 1u);
  ASSERT_EQ(back.gifList[0].frame.size(), 1u);
  EXPECT_EQ(back.gifList[0].frame[0].SpriteName, "a");
  EXPECT_FLOAT_EQ(back.gifList[0].frame[0].fNextGapTime, 0.1f);
  EXPECT_EQ(Written(back), expected);
}

TEST(SpriteGifConfig, DamagedBytesGiveAnEmptyOrPartialTable) {
  // Read as little-endian, this count is 2147483647 with no data behind it, and the result must be
  // an empty table.
  const uint8_t huge[] = {0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_TRUE(UISpriteGifConfig::FromBytes(huge, 4).gifList.empty());
  EXPECT_TRUE(UISpriteGifConfig::FromBytes(nullptr, 0).gifList.empty());
  // The count says two, but only one byte of the first id follows. Both entries are still created,
  // so the table's size does not show that its entries were complete.
  const uint8_t shortList[] = {0x02, 0x00, 0x00, 0x00, 0x07};
  EXPECT_EQ(UISpriteGifConfig::FromBytes(shortList, 5).gifList.size(), 2u);
}

struct MaxIdCase {
  int32_t before;
  std::vector<int32_t> ids;
  int32_t after;
};

TEST(SpriteGifManager, MaxIdFollowsTheIdsSeen) {
  // A maximum of 0 counts as unset, so the first id replaces it even when negative: 0 with -2
  // gives -2. Otherwise only a larger id wins: 7 stays over 3, and -2 stays over -5.
  const MaxIdCase cases[] = {{0, {5, 3}, 5}, {0, {-2}, -2}, {7, {3}, 7}, {7, {}, 7}, {-2, {-5}, -2}};
  for (const MaxIdCase& c : cases) {
    UISpriteGifManager mng;
    mng.m_nMaxID = c.before;
    UISpriteGifConfig config;
    for (int32_t id : c.ids) config.gifList.push_back(Animation(id, {"x"}));
    mng.SetSpriteCfgConfig(&config);
    EXPECT_EQ(mng.GetMaxGifID(), c.after) << c.before;
  }
}

TEST(SpriteGifManager, TableLookupsAndReplacement) {
  UISpriteGifManager& mng = UISpriteGifManager::Instance();
  EXPECT_EQ(&mng, &UISpriteGifManager::Instance());
  UISpriteGifConfig config;
  config.gifList.push_back(Animation(4, {"a", "b"}));
  config.gifList.push_back(Animation(4, {"c"}));  // replaces the first
  mng.SetSpriteCfgConfig(&config);
  EXPECT_TRUE(mng.IsValidGif(4));
  EXPECT_FALSE(mng.IsValidGif(5));
  ASSERT_NE(mng.GetSpriteGif(4), nullptr);
  EXPECT_EQ(mng.GetSpriteGif(4)->m_FrameInfo.size(), 1u);
  EXPECT_EQ(mng.GetSpriteGifWidth(4), 24);
  EXPECT_EQ(mng.GetSpriteGifHeight(5), 0);
  // Passing null empties the table but keeps the highest id. The instance is shared by the whole
  // process, so the 4 expected below holds only if nothing earlier raised it further.
  mng.SetSpriteCfgConfig(nullptr);
  EXPECT_FALSE(mng.IsValidGif(4));
  EXPECT_EQ(mng.GetMaxGifID(), 4);
}

TEST(SpriteGifFrame, ResolvesByNameThenAsANumberAndKeepsTheResult) {
  // No scene: the atlas manager knows no sprite, so names resolve as numbers.
  UIGifXMLList stored = Animation(1, {"12", "smile", ""});
  UISpriteGif gif;
  gif.Set(stored);
  ASSERT_EQ(gif.m_FrameInfo.size(), 3u);
  EXPECT_EQ(gif.m_FrameInfo[0].m_nChangeSpriteID, 0);
  // The first call does the lookup, stores the id and clears the name, so the check for 0 above
  // has to come before it. "smile" is no number and settles at 0 without another try.
  EXPECT_EQ(gif.m_FrameInfo[0].m_nSpriteID(), 12);
  EXPECT_EQ(gif.m_FrameInfo[0].m_SpriteName, "");
  EXPECT_EQ(gif.m_FrameInfo[1].m_nSpriteID(), 0);
  EXPECT_EQ(gif.m_FrameInfo[1].m_SpriteName, "");
  EXPECT_EQ(gif.m_FrameInfo[1].m_nSpriteID(), 0);  // stays 0
  EXPECT_EQ(gif.m_FrameInfo[2].m_nSpriteID(), 0);
  EXPECT_EQ(UISpriteGifFrame::IntParse("-3"), -3);
  // The whole string has to be a number that fits 32 bits; trailing letters or a value above
  // 2147483647 give 0, the same result as a real "0".
  EXPECT_EQ(UISpriteGifFrame::IntParse("3x"), 0);
  EXPECT_EQ(UISpriteGifFrame::IntParse("99999999999"), 0);
}

}  // namespace
