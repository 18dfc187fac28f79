/*
 * Fills a catalogue in memory, turns it into binary and loads binary back, so that tests can
 * compare both ends. Both directions run through SerializeAtlasCatalogue, where the archive's mode
 * decides whether the header and maps are written or filled. Header and entries can be edited
 * freely until Bytes() is called.
 */
#pragma once
// Catalogues built in memory for the atlas tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlas_catalogue.h"
#include "serialization/serialize.h"

namespace atlas_test {

struct CatalogueBuilder {
  AtlasCatalogueHeader header;
  SpriteMap sprites;
  AtlasMap atlases;

  // The map owns the atlas, so the returned reference serves for further edits only while this
  // entry stays: adding the same name again replaces the object and leaves an earlier reference
  // dangling.
  UITexAtlas& Atlas(const std::string& name, int32_t storedId = 0, const std::string& shader = "Unlit/HUDSprite") {
    auto a = std::make_shared<UITexAtlas>();
    a->m_szAtlasName = name;
    a->m_szTexName = name + "_tex";
    a->m_szShaderName = shader;
    a->m_nAtlasID = storedId;
    a->m_nTexWidth = 64;
    a->m_nTexHeight = 32;
    atlases.insert_or_assign(name, a);
    return *a;
  }
  UISpriteInfo& Sprite(const std::string& name, const std::string& atlas, int32_t storedId = 0) {
    auto s = std::make_shared<UISpriteInfo>();
    s->name = name;
    s->m_szAtlasName = atlas;
    s->m_nNameID = storedId;
    s->outer = {2, 4, 16, 8};
    s->inner = {4, 6, 12, 4};
    sprites.insert_or_assign(name, s);
    return *s;
  }
  std::string Bytes() {
    CSerialize ar(SerializeType::write);
    SerializeAtlasCatalogue(ar, header, sprites, atlases);
    auto buffer = ar.GetBuffer();
    return std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(ar.GetBufferSize()));
  }
};

struct ReadCatalogue {
  AtlasCatalogueHeader header;
  SpriteMap sprites;
  AtlasMap atlases;
  explicit ReadCatalogue(const std::string& bytes) {
    CSerialize ar(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size()));
    SerializeAtlasCatalogue(ar, header, sprites, atlases);
  }
};

}  // namespace atlas_test
