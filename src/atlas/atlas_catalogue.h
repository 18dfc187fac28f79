#pragma once
// The atlas catalogue ("assets_all.bytes"): every sprite and every atlas, in
// a binary form (CSerialize) and a text form (SerializeText). See
// docs/formats.md, "Atlas catalogue and sprite animations".
#include <cstdint>
#include <memory>
#include <string>

#include "atlas/ordered_map.h"
#include "atlas/ui_sprite_info.h"
#include "atlas/ui_tex_atlas.h"

class CSerialize;
class SerializeText;

using SpriteMap = InsertionOrderedMap<std::shared_ptr<UISpriteInfo>>;
using AtlasMap = InsertionOrderedMap<std::shared_ptr<UITexAtlas>>;

struct AtlasCatalogueHeader {
  static constexpr uint8_t kCurrentVersion = 4;
  uint8_t version = kCurrentVersion;
  int32_t saveCount = 0;  // times the catalogue has been saved
};

// Reads (replacing the maps' contents) or writes the catalogue. Short or
// damaged data never fails: what cannot be read keeps its default, and an
// entry whose key does not read (or is empty) is left out.
void SerializeAtlasCatalogue(CSerialize& ar, AtlasCatalogueHeader& header, SpriteMap& sprites, AtlasMap& atlases);
void SerializeAtlasCatalogueToTxt(SerializeText& ar, AtlasCatalogueHeader& header, SpriteMap& sprites,
                                  AtlasMap& atlases);
