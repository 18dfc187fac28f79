#include "atlas/atlas_catalogue.h"

#include <optional>
#include <string_view>

#include "serialization/serialize.h"
#include "serialization/serialize_text.h"

namespace {

// One text entry: its key, then the record. On reading, an empty key leaves
// the key absent so the entry is dropped: nothing could look it up.
template <class Record, class Describe>
void SerializeEntry(SerializeText& ar, std::optional<std::string>& key, std::optional<std::shared_ptr<Record>>& value,
                    Describe describe) {
  if (!key) key.emplace();
  describe(ar, *key);
  if (!value || !*value) value = std::make_shared<Record>();
  (*value)->SerializeToTxt(ar);
  if (ar.IsLoading() && key->empty()) key.reset();
}

// Binary entries. Reading stops at the first key that cannot be read at all:
// the data ended or is damaged there, and a stored count of a million must
// not cost a million empty records.
template <class Record>
void SerializeEntries(CSerialize& ar, InsertionOrderedMap<std::shared_ptr<Record>>& map) {
  if (!ar.IsLoading()) {
    ar.Write(static_cast<int32_t>(map.size()));
    for (auto& [key, record] : map) {
      ar.Write(std::string_view(key));
      record->Serailize(ar);
    }
    return;
  }
  // ReadString gives this back only when no text could be read.
  static const std::string kUnreadable("\0\xff unreadable \xff\0", 16);
  const int32_t n = serialization_detail::CapCount(ar.ReadInt32(0));
  map.clear();
  for (int32_t i = 0; i < n; ++i) {
    std::string key = ar.ReadString(kUnreadable);
    if (key == kUnreadable) break;
    auto record = std::make_shared<Record>();
    record->Serailize(ar);
    if (!key.empty()) map.insert_or_assign(std::move(key), std::move(record));
  }
}

}  // namespace

void SerializeAtlasCatalogue(CSerialize& ar, AtlasCatalogueHeader& header, SpriteMap& sprites, AtlasMap& atlases) {
  ar.ReadWriteValue(header.version);
  ar.SetVersion(header.version);
  if (header.version > 2) ar.ReadWriteValue(header.saveCount);
  SerializeEntries(ar, sprites);
  SerializeEntries(ar, atlases);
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
