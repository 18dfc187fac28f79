// The atlas catalogue and the sprite-animation table read from random bytes:
// reading (and assigning ids over what was read) must never crash, and what
// was read must write back to bytes that read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "atlas/atlas_catalogue.h"
#include "atlas/c_atlas_mng.h"
#include "atlas/ui_sprite_gif_config.h"
#include "serialization/serialize.h"
#include "serialization/serialize_text.h"

namespace {

// Random bytes drive one of three readers: the binary catalogue, its text form or the
// sprite-animation table. The binary path loads the bytes into the manager, then reads them
// directly, writes, reads and writes again, and aborts if the two writings differ. The text path
// only reads, and the animation path reads and writes once without comparing.
std::string Written(AtlasCatalogueHeader header, SpriteMap& sprites, AtlasMap& atlases) {
  CSerialize ar(SerializeType::write);
  SerializeAtlasCatalogue(ar, header, sprites, atlases);
  auto b = ar.GetBuffer();
  return std::string(reinterpret_cast<const char*>(b.data()), static_cast<size_t>(ar.GetBufferSize()));
}

void BinaryCatalogue(const std::string& bytes) {
  CAtlasMng mng;
  mng.InitCfg(&bytes);
  // The range runs past both ends on purpose: with a sprite count of 5 it asks for ids -1 to 7, so
  // lookups of unknown ids are covered too.
  for (int32_t id = -1; id <= mng.GetAllSpriteNumb() + 2; ++id) {
    mng.GetSpriteWidth(id);
    mng.GetSafeAltasBySpriteID(id);
  }
  AtlasCatalogueHeader header;
  SpriteMap sprites;
  AtlasMap atlases;
  CSerialize first(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size()));
  SerializeAtlasCatalogue(first, header, sprites, atlases);
  std::string once = Written(header, sprites, atlases);
  AtlasCatalogueHeader again;
  SpriteMap spritesAgain;
  AtlasMap atlasesAgain;
  CSerialize second(SerializeType::read, once.data(), static_cast<int32_t>(once.size()));
  SerializeAtlasCatalogue(second, again, spritesAgain, atlasesAgain);
  // The second writing is compared with the first, not with the input: random bytes may be cut
  // short or carry a tail that no writing would reproduce.
  if (Written(again, spritesAgain, atlasesAgain) != once) std::abort();
}

void TextCatalogue(const std::string& bytes) {
  SerializeText ar(SerializeType::read, bytes.data(), static_cast<int32_t>(bytes.size()));
  AtlasCatalogueHeader header;
  SpriteMap sprites;
  AtlasMap atlases;
  SerializeAtlasCatalogueToTxt(ar, header, sprites, atlases);
}

void AnimationTable(const std::string& bytes) {
  UISpriteGifConfig config = UISpriteGifConfig::FromBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  CSerialize ar(SerializeType::write);
  config.Serialize(ar);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The first byte is used up by the choice: 7 % 3 is 1, so the text reader gets the bytes after
  // it.
  switch (data[0] % 3) {
    case 0: BinaryCatalogue(bytes); break;
    case 1: TextCatalogue(bytes); break;
    default: AnimationTable(bytes); break;
  }
  return 0;
}
