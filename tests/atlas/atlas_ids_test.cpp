/*
 * Checks how CAtlasMng numbers the atlases and sprites of a catalogue, what its lookups give for
 * unknown names and ids, and how its shared hyperlink material is counted. CatalogueBuilder makes
 * the catalogue bytes in memory and the tests hand them to InitCfg on a manager of their own, so
 * no player or asset loading takes part. Ids start at 1; 0 stands for no atlas or sprite. The
 * device quality is static and therefore shared by all managers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "atlas/c_atlas_mng.h"
#include "atlas/catalogue_builder.h"
#include "engine/render/material.h"

namespace {

using atlas_test::CatalogueBuilder;

// Stored atlas ids in catalogue order, and the ids they end up with.
struct IdCase {
  std::vector<int32_t> stored;
  std::vector<int32_t> assigned;
};

class AtlasIdAssignment : public ::testing::TestWithParam<IdCase> {};

// A stored id is kept if it lies between 1 and the count plus 1 and no earlier entry holds it. The
// others get the lowest free ids in catalogue order, after the kept ones are claimed: stored 0, 0,
// 1 gives 2, 3, 1.
TEST_P(AtlasIdAssignment, KeepsUsableIdsAndFillsHolesInOrder) {
  const IdCase& c = GetParam();
  CatalogueBuilder b;
  for (size_t i = 0; i < c.stored.size(); ++i) {
    b.Atlas("atlas" + std::to_string(i), c.stored[i]);
    // Sprite i sits on atlas i with the same stored id, so sprite id and atlas id must come out
    // equal and one expected list serves both.
    b.Sprite("sprite" + std::to_string(i), "atlas" + std::to_string(i), c.stored[i]);
  }
  CAtlasMng mng;
  std::string bytes = b.Bytes();
  mng.InitCfg(&bytes);
  for (size_t i = 0; i < c.stored.size(); ++i) {
    const std::string n = std::to_string(i);
    UITexAtlas* atlas = mng.GetAltas("atlas" + n);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->m_nAtlasID, c.assigned[i]) << "atlas " << i;
    EXPECT_EQ(mng.GetAtlasByID(c.assigned[i]), atlas);
    // Sprites follow the same rule, over the same stored ids.
    EXPECT_EQ(mng.SpriteNameToID("sprite" + n), c.assigned[i]) << "sprite " << i;
    EXPECT_EQ(mng.GetSpriteAtlasID("sprite" + n), c.assigned[i]);
    EXPECT_EQ(mng.FastGetAtlasBySpriteID(c.assigned[i]), atlas);
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, AtlasIdAssignment,
                         ::testing::Values(IdCase{{0, 2, 2}, {1, 2, 3}},
                                           IdCase{{1, 1, 1}, {1, 2, 3}},
                                           IdCase{{0, 0, 1}, {2, 3, 1}},
                                           IdCase{{0, 3, 0}, {1, 3, 2}},
                                           IdCase{{4, 0}, {1, 2}},     // count + 2: moved
                                           IdCase{{3, 0}, {3, 1}},     // count + 1: kept, hole at 2
                                           IdCase{{-5, 0, 9}, {1, 2, 3}},
                                           IdCase{{}, {}}));

TEST(AtlasIds, AHoleLeftByAKeptIdIsAbsent) {
  CatalogueBuilder b;
  b.Atlas("a", 3);
  b.Atlas("b", 0);
  CAtlasMng mng;
  std::string bytes = b.Bytes();
  mng.InitCfg(&bytes);
  // Id 3 is the count plus 1 and is kept, and b takes 1. That leaves 2 empty, 0 unused and 4 past
  // the end; the number checked below counts atlases and is not the highest id.
  EXPECT_EQ(mng.GetAtlasByID(2), nullptr);
  EXPECT_EQ(mng.GetAtlasByID(0), nullptr);
  EXPECT_EQ(mng.GetAtlasByID(4), nullptr);
  EXPECT_EQ(mng.GetAllAtlasNumb(), 2);
}

TEST(AtlasLookups, UnknownNamesAndIdsGiveAbsentOrDefaults) {
  CatalogueBuilder b;
  b.Atlas("hud");
  // The unknown atlas does not cost the sprite its id, only its atlas, which reads as 0. The sizes
  // 31.6 and 31.4 show rounding to the nearest: 32 and 31.
  b.Sprite("lost", "no_such_atlas").outer = {0, 0, 31.6f, 31.4f};
  b.Sprite("found", "hud");
  CAtlasMng mng;
  std::string bytes = b.Bytes();
  mng.InitCfg(&bytes);
  const int32_t lost = mng.SpriteNameToID("lost");
  ASSERT_EQ(lost, 1);
  EXPECT_EQ(mng.GetSpriteAtlasID("lost"), 0);
  EXPECT_EQ(mng.FastGetAtlasBySpriteID(lost), nullptr);
  EXPECT_EQ(mng.GetSafeAltasBySpriteID(lost), &mng.m_defTexAltas);
  EXPECT_EQ(mng.GetSafeSpriteByID(99), &mng.m_defSprite);
  EXPECT_EQ(mng.GetSpriteByID(0), nullptr);
  EXPECT_EQ(mng.GetSprite(""), nullptr);
  EXPECT_EQ(mng.GetAltas(""), nullptr);
  EXPECT_FALSE(mng.FindSpriteByName("nope"));
  EXPECT_TRUE(mng.FindSpriteByName("found"));
  EXPECT_EQ(mng.GetAtlasNameBySpriteName("nope"), nullptr);
  EXPECT_EQ(*mng.GetAtlasNameBySpriteName("found"), "hud");
  EXPECT_EQ(mng.GetSpriteWidth(lost), 32);
  EXPECT_EQ(mng.GetSpriteHeight(lost), 31);
  EXPECT_EQ(mng.GetSpriteWidth(77), 0);
  // Sizes from a damaged catalogue saturate instead of overflowing.
  UISpriteInfo* wild = mng.GetSprite("found");
  // GetSprite returns the manager's own entry, so these writes change what GetSpriteWidth and
  // GetSpriteHeight read. Too large a value gives INT32_MAX, minus infinity gives INT32_MIN and
  // NaN gives 0.
  wild->outer.width = 3e32f;
  wild->outer.height = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(mng.GetSpriteWidth(wild->m_nNameID), INT32_MAX);
  EXPECT_EQ(mng.GetSpriteHeight(wild->m_nNameID), INT32_MIN);
  wild->outer.width = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(mng.GetSpriteWidth(wild->m_nNameID), 0);
  EXPECT_EQ(mng.GetAtlasRefBySpriteID(77), 0);
  EXPECT_EQ(mng.GetSpriteAtlasVersion(77), 0);
  EXPECT_FALSE(mng.IsQueryAtlasBySpriteID(77));
  // Taking or giving back a use of an unknown atlas does nothing.
  mng.QueryAtlasByID(42);
  mng.ReleaseAtlasByID(42);
  mng.ReleaseAtlasBySprteID(lost);
  EXPECT_EQ(mng.m_NeedReleaseAtlas.size(), 0);
  ASSERT_EQ(mng.GetAllSprite().size(), 2u);
  EXPECT_EQ(mng.GetAllSprite()[0]->name, "lost");
}

TEST(AtlasLookups, ACatalogueIsReadOnlyOnce) {
  CatalogueBuilder first;
  first.Atlas("one");
  CatalogueBuilder second;
  second.Atlas("two");
  second.Atlas("three");
  CAtlasMng mng;
  std::string a = first.Bytes(), b = second.Bytes();
  mng.InitCfg(&a);
  mng.InitCfg(&b);
  // Stays 1: the second call neither replaces the catalogue nor adds its two atlases.
  EXPECT_EQ(mng.GetAllAtlasNumb(), 1);
  EXPECT_FALSE(mng.m_bLoadingCfg);
}

TEST(DeviceClass, MemoryOfAtMost1024MegabytesIsWeak) {
  EXPECT_EQ(CAtlasMng::DeviceClassForMemory(512), 1);
  EXPECT_EQ(CAtlasMng::DeviceClassForMemory(1024), 1);
  EXPECT_EQ(CAtlasMng::DeviceClassForMemory(1025), 2);
  CAtlasMng::SetQuality(0);
  EXPECT_TRUE(CAtlasMng::IsLowQuality());
  CAtlasMng::SetQuality(1);
  EXPECT_FALSE(CAtlasMng::IsLowQuality());
}

TEST(HyperlinkMaterial, LastReleaseDestroysAndExtraReleasesDoNothing) {
  CAtlasMng mng;
  auto shared = mng.GetHypelinkMaterial();
  EXPECT_EQ(shared->shaderName(), "Unlit/FillSolid");
  // GetHypelinkMaterial creates the material without counting a user and QueryHypelinkMaterial
  // counts one, so a single release is enough to destroy it. A further release lowers the count to
  // -1 and finds nothing to destroy.
  EXPECT_EQ(mng.m_hyperlinkMatRef, 0);
  EXPECT_EQ(mng.QueryHypelinkMaterial(), shared);
  mng.ReleaseHypelinkMaterial();
  EXPECT_EQ(mng.m_hyperlinkMat, nullptr);
  mng.ReleaseHypelinkMaterial();
  EXPECT_EQ(mng.m_hyperlinkMatRef, -1);
  EXPECT_EQ(mng.m_hyperlinkMat, nullptr);
}

}  // namespace
