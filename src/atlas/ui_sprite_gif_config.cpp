/*
 * Reads or writes the animation table through one archive, nesting from the table to its
 * animations to their frames; the calls carry no field names, so their order is the stored layout,
 * and a reordered line would misread existing data.
 */
#include "atlas/ui_sprite_gif_config.h"

namespace {

template <class T>
void NewRecord(CSerialize& ar, std::optional<T>& item) {
  ar.ReadWriteValue(item);
}

}  // namespace

void UIGifXMLFrame::Serialize(CSerialize& ar) {
  ar.ReadWriteValue(SpriteName);
  ar.ReadWriteValue(fNextGapTime);
  ar.ReadWriteValue(OffsetX);
  ar.ReadWriteValue(OffsetY);
  ar.ReadWriteValue(ScaleWidth);
  ar.ReadWriteValue(ScaleHeight);
}

void UIGifXMLList::Serialize(CSerialize& ar) {
  ar.ReadWriteValue(ID);
  ar.ReadWriteValue(Width);
  ar.ReadWriteValue(Height);
  ar.SerializeArray(frame, NewRecord<UIGifXMLFrame>);
}

void UISpriteGifConfig::Serialize(CSerialize& ar) { ar.SerializeArray(gifList, NewRecord<UIGifXMLList>); }

UISpriteGifConfig UISpriteGifConfig::FromBytes(const void* bytes, int32_t n) {
  UISpriteGifConfig config;
  CSerialize ar(SerializeType::read, bytes, n);
  config.Serialize(ar);
  return config;
}
