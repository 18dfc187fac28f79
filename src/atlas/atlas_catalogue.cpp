#include "atlas/atlas_catalogue.h"

#include <optional>
#include <type_traits>

#include "serialization/serialize.h"
#include "serialization/serialize_text.h"

namespace {

// One map entry: its key, then the record. On reading, an empty key leaves
// the key absent so the entry is dropped: nothing could look it up.
template <class Record, class Ar, class Describe>
void SerializeEntry(Ar& ar, std::optional<std::string>& key, std::optional<std::shared_ptr<Record>>& value,
                    Describe describe) {
  if (!key) key.emplace();
  describe(ar, *key);
  if (!value || !*value) value = std::make_shared<Record>();
  if constexpr (std::is_same_v<Ar, CSerialize>) {
    (*value)->Serailize(ar);
  } else {
    (*value)->SerializeToTxt(ar);
  }
  if (ar.IsLoading() && key->empty()) key.reset();
}

}  // namespace

void SerializeAtlasCatalogue(CSerialize& ar, AtlasCatalogueHeader& header, SpriteMap& sprites, AtlasMap& atlases) {
  ar.ReadWriteValue(header.version);
  ar.SetVersion(header.version);
  if (header.version > 2) ar.ReadWriteValue(header.saveCount);
  auto key = [](CSerialize& a, std::string& k) { a.ReadWriteValue(k); };
  ar.SerializeDictionary(sprites, [&](CSerialize& a, auto& k, auto& v) { SerializeEntry<UISpriteInfo>(a, k, v, key); });
  ar.SerializeDictionary(atlases, [&](CSerialize& a, auto& k, auto& v) { SerializeEntry<UITexAtlas>(a, k, v, key); });
}

void SerializeAtlasCatalogueToTxt(SerializeText& ar, AtlasCatalogueHeader& header, SpriteMap& sprites,
                                  AtlasMap& atlases) {
  ar.ReadWriteValue("Version", header.version);
  if (header.version > 2) ar.ReadWriteValue("SaveCount", header.saveCount);
  ar.SetVersion(header.version);
  auto sprite = [](SerializeText& a, std::string& k) { a.ReadWriteValue("Sprite", k); };
  auto atlas = [](SerializeText& a, std::string& k) { a.ReadWriteValue("Atlas", k); };
  ar.SerializeDictionary("AllSprite", sprites,
                         [&](SerializeText& a, auto& k, auto& v) { SerializeEntry<UISpriteInfo>(a, k, v, sprite); });
  ar.SerializeDictionary("AllAtlas", atlases,
                         [&](SerializeText& a, auto& k, auto& v) { SerializeEntry<UITexAtlas>(a, k, v, atlas); });
}
