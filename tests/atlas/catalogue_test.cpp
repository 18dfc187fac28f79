/*
 * Pins the stored form of sprites and atlases byte by byte and line by line, then checks that
 * reading restores what was written. Whole-catalogue tests fill a CatalogueBuilder, take its bytes
 * and load them through ReadCatalogue, while the layout tests drive one record against an archive
 * whose version they set themselves. Older versions, cut input and odd stored values are covered
 * as well, along with cloning, copying of settings and the remembered alpha flag.
 */
#include "atlas/atlas_catalogue.h"

#include <gtest/gtest.h>

#include "atlas/catalogue_builder.h"
#include "engine/render/material.h"
#include "serialization/serialize.h"
#include "serialization/serialize_text.h"

namespace {

using atlas_test::CatalogueBuilder;
using atlas_test::ReadCatalogue;
using Coordinates = UITexAtlas::Coordinates;

// Copies just the first GetBufferSize() bytes, so whatever the buffer may hold past the written
// length stays out of the comparison.
std::vector<uint8_t> WrittenBytes(const CSerialize& ar) {
  auto b = ar.GetBuffer();
  return {b.begin(), b.begin() + ar.GetBufferSize()};
}

TEST(SpriteRecord, BinaryLayoutOfVersionOneMatchesTheDocumentedBytes) {
  UISpriteInfo s;
  s.name = "ok";
  s.outer = {1, 2, 3, 4};  // corners 1, 2, 4, 6
  s.inner = {0, 0, 1, 1};
  s.rotated = true;
  s.paddingTop = 0.5f;
  s.m_szAtlasName = "A";
  s.m_nNameID = 7;
  s.m_nAtlasID = 2;
  CSerialize ar(SerializeType::write);
  // A lone record has no catalogue header in front of it to carry the version, so the archive is
  // told directly. Version 1 is the first with ids, which is why the expected bytes end with 7 and
  // 2.
  ar.SetVersion(1);
  s.Serailize(ar);
  // Numbers are little-endian and a rectangle is stored as two corners, not as position and size:
  // outer's width 3 becomes the corner 1 + 3 = 4, stored as 0x40800000.
  const std::vector<uint8_t> expected = {
      0x02, 0x00, 0x00, 0x00, 'o', 'k',                                                   // name
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0x40, 0x00, 0x00, 0xC0, 0x40,  // outer
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x80, 0x3F,  // inner
      0x01,                                                                               // rotated
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                     // left, right
      0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00,                                     // top, bottom
      0x01, 0x00, 0x00, 0x00, 'A',                                                        // atlas name
      0x07, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,                                     // ids
  };
  EXPECT_EQ(WrittenBytes(ar), expected);
}

TEST(AtlasRecord, BinaryLayoutOfVersionFourMatchesTheDocumentedBytes) {
  UITexAtlas a;
  a.m_szAtlasName = "H";
  a.m_szTexName = "";
  a.m_Coordinates = Coordinates::TexCoords;
  a.m_PixelSize = 1;
  a.m_nTexWidth = 256;
  a.m_nTexHeight = 128;
  a.m_nAtlasID = 3;
  a.m_szShaderName = "S";
  a.m_bCanLOD = true;
  CSerialize ar(SerializeType::write);
  // Version 4 carries the id, the shader and the scale flag together. The save count belongs to
  // the catalogue header, so it does not appear among the bytes of an atlas.
  ar.SetVersion(4);
  a.Serailize(ar);
  const std::vector<uint8_t> expected = {
      0x01, 0x00, 0x00, 0x00, 'H', 0x00, 0x00, 0x00, 0x00,  // names
      0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,       // coordinates, pixel size
      0x00, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00,       // 256 x 128
      0x03, 0x00, 0x00, 0x00,                               // id
      0x01, 0x00, 0x00, 0x00, 'S',                          // shader
      0x01,                                                 // CanScale
  };
  EXPECT_EQ(WrittenBytes(ar), expected);
}

TEST(Catalogue, EmptyCatalogueHasHeaderAndTwoZeroCounts) {
  CatalogueBuilder b;
  b.header.saveCount = 9;
  std::string bytes = b.Bytes();
  // One version byte, the save count 9 and the sprite and atlas counts make 1 + 4 + 4 + 4 = 13
  // bytes. The length is passed because a plain C string would end at the first zero.
  EXPECT_EQ(bytes, std::string("\x04\x09\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13));
}

// Walks both maps in step, so the size checks must come first: with fewer wanted entries the
// second iterator would run past the end. A failed ASSERT leaves only this helper, and the calling
// test goes on. Some fields, such as the texture name and pixel size, are not compared here.
void ExpectSameCatalogue(const SpriteMap& sprites, const AtlasMap& atlases, const CatalogueBuilder& b) {
  ASSERT_EQ(sprites.size(), b.sprites.size());
  auto want = b.sprites.begin();
  for (const auto& [key, s] : sprites) {
    EXPECT_EQ(key, want->first);
    EXPECT_EQ(s->name, want->second->name);
    EXPECT_EQ(s->outer, want->second->outer);
    EXPECT_EQ(s->inner, want->second->inner);
    EXPECT_EQ(s->rotated, want->second->rotated);
    EXPECT_EQ(s->paddingBottom, want->second->paddingBottom);
    EXPECT_EQ(s->m_szAtlasName, want->second->m_szAtlasName);
    EXPECT_EQ(s->m_nNameID, want->second->m_nNameID);
    ++want;
  }
  ASSERT_EQ(atlases.size(), b.atlases.size());
  auto wantAtlas = b.atlases.begin();
  for (const auto& [key, a] : atlases) {
    EXPECT_EQ(key, wantAtlas->first);
    EXPECT_EQ(a->m_szShaderName, wantAtlas->second->m_szShaderName);
    EXPECT_EQ(a->m_nTexWidth, wantAtlas->second->m_nTexWidth);
    EXPECT_EQ(a->m_bCanLOD, wantAtlas->second->m_bCanLOD);
    EXPECT_EQ(a->m_Coordinates, wantAtlas->second->m_Coordinates);
    ++wantAtlas;
  }
}

TEST(Catalogue, BinaryAndTextFormsRoundTripTheSameCatalogue) {
  CatalogueBuilder b;
  b.header.saveCount = 12;
  b.Atlas("zeta", 2, "Unlit/Transparent Colored MainAlpha").m_bCanLOD = true;
  // The comma, semicolon and spaces in this name must survive the text form, both as an atlas key
  // and as the atlas name inside the sprite that refers to it.
  b.Atlas("alpha, with; separators", 1).m_Coordinates = Coordinates::TexCoords;
  b.Sprite("hp_bar", "zeta", 3).rotated = true;
  // 1.25 is exact in binary and short in decimal, so it can be compared for equality even after
  // passing through text.
  b.Sprite("icon 1", "alpha, with; separators").paddingBottom = 1.25f;
  b.Sprite("emo", "zeta", 1);
  const std::string binary = b.Bytes();

  ReadCatalogue fromBinary(binary);
  EXPECT_EQ(fromBinary.header.version, 4);
  EXPECT_EQ(fromBinary.header.saveCount, 12);
  ExpectSameCatalogue(fromBinary.sprites, fromBinary.atlases, b);

  SerializeText text(SerializeType::write);
  SerializeAtlasCatalogueToTxt(text, fromBinary.header, fromBinary.sprites, fromBinary.atlases);
  // Forty characters cover the three opening lines, 11 + 14 + 13 with their line ends, plus the
  // first two letters of the first sprite entry.
  EXPECT_EQ(text.Text().substr(0, 40), "Version:4\r\nSaveCount:12\r\nAllSprite:3\r\nSp");

  std::string written(text.Text());
  SerializeText reader(SerializeType::read, written.data(), static_cast<int32_t>(written.size()));
  AtlasCatalogueHeader header;
  SpriteMap sprites;
  AtlasMap atlases;
  SerializeAtlasCatalogueToTxt(reader, header, sprites, atlases);
  EXPECT_EQ(header.saveCount, 12);
  ExpectSameCatalogue(sprites, atlases, b);

  // Writing the catalogue that came back from text must give the first binary again. This also
  // covers the stored fields that ExpectSameCatalogue passes over.
  CSerialize again(SerializeType::write);
  SerializeAtlasCatalogue(again, header, sprites, atlases);
  std::vector<uint8_t> original(binary.begin(), binary.end());
  EXPECT_EQ(WrittenBytes(again), original);
}

TEST(Catalogue, TextFormOfOneSpriteAndOneAtlas) {
  CatalogueBuilder b;
  b.header.saveCount = 1;
  UITexAtlas& atlas = b.Atlas("hud", 1);
  atlas.m_szTexName = "hud.png";
  atlas.m_nTexHeight = 64;
  atlas.m_nTexWidth = 64;
  UISpriteInfo& hp = b.Sprite("hp", "hud", 1);
  // The text form prints corners as well: x 2 plus width 40 gives 42 and y 2 plus height 8 gives
  // 10, hence "outer:2,2,42,10" below.
  hp.outer = {2, 2, 40, 8};
  hp.inner = {6, 4, 32, 4};
  hp.m_nAtlasID = 1;
  SerializeText text(SerializeType::write);
  SerializeAtlasCatalogueToTxt(text, b.header, b.sprites, b.atlases);
  // The map key and the record's own name are separate lines, so "hp" and "hud" each show up twice
  // in a row. Field order is part of the format.
  const char* lines[] = {"Version:4", "SaveCount:1", "AllSprite:1", "Sprite:hp", "name:hp", "outer:2,2,42,10",
                         "inner:6,4,38,8", "rotated:False", "paddingLeft:0", "paddingRight:0", "paddingTop:0",
                         "paddingBottom:0", "AtlasName:hud", "NameID:1", "AtlasID:1", "AllAtlas:1", "Atlas:hud",
                         "AtlasName:hud", "TexName:hud.png", "Coordinates:0", "PixelSize:1", "texWidth:64",
                         "texHeight:64", "AtlasID:1", "ShaderName:Unlit/HUDSprite", "CanScale:False"};
  std::string expected;
  for (const char* line : lines) expected += std::string(line) + "\r\n";
  EXPECT_EQ(text.Text(), expected);
}

// Which fields each catalogue version carries.
struct VersionCase {
  // The flags build up with the version: ids from 1, shader from 2, save count from 3 and the
  // scale flag from 4. A new version needs its own row in the list below.
  uint8_t version;
  bool ids, saveCount, shader, lod;
};

class CatalogueVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(CatalogueVersion, ReadsOnlyTheFieldsOfItsVersion) {
  const VersionCase c = GetParam();
  CatalogueBuilder b;
  // The header's version steers the writer and, as the first byte, the reader too. The builder
  // sets every field regardless, so a field the version lacks must come back as its default.
  b.header.version = c.version;
  b.header.saveCount = 5;
  UITexAtlas& a = b.Atlas("hud", 4, "Unlit/Special");
  a.m_bCanLOD = true;
  b.Sprite("s", "hud", 6);
  ReadCatalogue r(b.Bytes());
  EXPECT_EQ(r.header.version, c.version);
  EXPECT_EQ(r.header.saveCount, c.saveCount ? 5 : 0);
  ASSERT_EQ(r.atlases.size(), 1u);
  ASSERT_EQ(r.sprites.size(), 1u);
  const UITexAtlas& atlas = *r.atlases.begin()->second;
  const UISpriteInfo& sprite = *r.sprites.begin()->second;
  // Width and atlas name are in every version. If reader and writer disagreed about an optional
  // field, the data after it would shift and checks like these would fail.
  EXPECT_EQ(atlas.m_nTexWidth, 64);
  EXPECT_EQ(sprite.m_szAtlasName, "hud");
  EXPECT_EQ(atlas.m_nAtlasID, c.ids ? 4 : 0);
  EXPECT_EQ(sprite.m_nNameID, c.ids ? 6 : 0);
  EXPECT_EQ(atlas.m_szShaderName, c.shader ? "Unlit/Special" : "");
  EXPECT_EQ(atlas.m_bCanLOD, c.lod);
}

INSTANTIATE_TEST_SUITE_P(Versions, CatalogueVersion,
                         ::testing::Values(VersionCase{0, false, false, false, false},
                                           VersionCase{1, true, false, false, false},
                                           VersionCase{2, true, false, true, false},
                                           VersionCase{3, true, true, true, false},
                                           VersionCase{4, true, true, true, true}));

TEST(Catalogue, StoredCoordinatesOtherThanZeroReadAsTexCoords) {
  for (int32_t stored : {0, 1, 5, -1}) {
    CSerialize w(SerializeType::write);
    // The fields are written by hand because the enum has no value for 5 or -1. The data stops
    // after the coordinates, so the rest of the atlas is read from an exhausted archive.
    w.SetVersion(0);
    w.Write(std::string_view("a"));
    w.Write(std::string_view(""));
    w.Write(stored);
    CSerialize r(SerializeType::read, w.GetBuffer().data(), w.GetBufferSize());
    r.SetVersion(0);
    UITexAtlas atlas;
    atlas.Serailize(r);
    EXPECT_EQ(atlas.m_Coordinates, stored == 0 ? Coordinates::Pixels : Coordinates::TexCoords) << stored;
  }
}

TEST(Catalogue, EmptyOrShortDataGivesDefaults) {
  ReadCatalogue empty("");
  // With no version byte to read, the header keeps its default of 4 instead of dropping to 0.
  EXPECT_EQ(empty.header.version, 4);
  EXPECT_TRUE(empty.sprites.empty());
  EXPECT_TRUE(empty.atlases.empty());

  CatalogueBuilder b;
  b.Atlas("hud", 1);
  b.Sprite("one", "hud");
  b.Sprite("two", "hud");
  const std::string full = b.Bytes();
  // Every prefix reads without failing; entries come out in order, never invented.
  for (size_t n = 0; n <= full.size(); ++n) {
    // The lengths run from nothing to the whole catalogue. A cut can fall before, between or
    // inside entries, so the sizes are upper bounds, and "one" sorts ahead of "two" whenever it is
    // present.
    ReadCatalogue cut(full.substr(0, n));
    EXPECT_LE(cut.sprites.size(), 2u);
    EXPECT_LE(cut.atlases.size(), 1u);
    if (cut.sprites.size() >= 1) {
      EXPECT_EQ(cut.sprites.begin()->first, "one");
    }
  }
  // A count at the cap over no data reads no entries.
  ReadCatalogue claimed(std::string("\x04\x00\x00\x00\x00\x00\x00\x10\x00", 9));
  EXPECT_TRUE(claimed.sprites.empty());
  // A count past the cap reads as 0.
  std::string huge("\x00\x00\x00\x10\x00", 5);
  ReadCatalogue capped(huge);
  EXPECT_EQ(capped.header.version, 0);
  EXPECT_TRUE(capped.sprites.empty());
}

TEST(SpriteRecord, PaddingAndCopies) {
  UISpriteInfo s;
  EXPECT_FALSE(s.hasPadding());
  EXPECT_FALSE(s.name.empty());
  s.paddingTop = 0.5f;
  EXPECT_TRUE(s.hasPadding());
  s.name = "n";
  auto clone = s.Clone();
  s.name = "changed";
  EXPECT_EQ(clone->name, "n");
  EXPECT_TRUE(clone->hasPadding());
}

TEST(AtlasRecord, PremultipliedAlphaIsSettledOnce) {
  UITexAtlas none;
  EXPECT_FALSE(none.premultipliedAlpha());
  EXPECT_EQ(none.m_PMA, 0);
  none.m_material = std::make_shared<engine::Material>("Unlit/Premultiplied Colored");
  // The first call settled m_PMA at 0, so a material assigned afterwards no longer changes the
  // answer. The second atlas gets the same material before its first call and reports true.
  EXPECT_FALSE(none.premultipliedAlpha());

  UITexAtlas pma;
  pma.m_material = std::make_shared<engine::Material>("Unlit/Premultiplied Colored");
  EXPECT_TRUE(pma.premultipliedAlpha());
  EXPECT_EQ(pma.mainTexture(), nullptr);
  EXPECT_EQ(pma.MainAlphaTexture(), nullptr);
}

TEST(AtlasRecord, AdjustAndCopyFromSetting) {
  UITexAtlas from;
  from.m_szAtlasName = "x";
  from.m_nAtlasID = 4;
  from.m_nTexWidth = 512;
  from.m_bCanLOD = true;
  from.m_PMA = 1;
  from.m_nRef = 3;
  UITexAtlas to;
  to.AdjustAtlas(from);
  EXPECT_EQ(to.m_szAtlasName, "x");
  EXPECT_EQ(to.m_nAtlasID, 4);
  EXPECT_EQ(to.m_nTexWidth, 512);
  EXPECT_TRUE(to.IsCanLOD());
  // AdjustAtlas takes over the settings but leaves the alpha flag undecided at -1 and the
  // reference count at 0. CopyFromSetting below brings the flag along too.
  EXPECT_EQ(to.m_PMA, -1);
  EXPECT_EQ(to.m_nRef, 0);
  to.CopyFromSetting(from);
  EXPECT_EQ(to.m_PMA, 1);
  to.SetTextureSizeByTexture(nullptr);
  EXPECT_EQ(to.texWidth(), 1);
}

}  // namespace
