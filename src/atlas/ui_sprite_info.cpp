/*
 * Moves one sprite record through an archive by position or through a text archive by key, with
 * the same fields and version test in both.
 */
#include "atlas/ui_sprite_info.h"

#include "serialization/serialize.h"
#include "serialization/serialize_text.h"

void UISpriteInfo::Serailize(CSerialize& ar) {
  ar.ReadWriteValue(name);
  ar.ReadWriteValue(outer);
  ar.ReadWriteValue(inner);
  ar.ReadWriteValue(rotated);
  ar.ReadWriteValue(paddingLeft);
  ar.ReadWriteValue(paddingRight);
  ar.ReadWriteValue(paddingTop);
  ar.ReadWriteValue(paddingBottom);
  ar.ReadWriteValue(m_szAtlasName);
  // Version 0 data holds neither id, so a read leaves both members as they were, 0 in a new
  // record; reading them anyway would consume the bytes that follow.
  if (ar.GetVersion() > 0) {
    ar.ReadWriteValue(m_nNameID);
    ar.ReadWriteValue(m_nAtlasID);
  }
}

void UISpriteInfo::SerializeToTxt(SerializeText& ar) {
  ar.ReadWriteValue("name", name);
  ar.ReadWriteValue("outer", outer);
  ar.ReadWriteValue("inner", inner);
  ar.ReadWriteValue("rotated", rotated);
  ar.ReadWriteValue("paddingLeft", paddingLeft);
  ar.ReadWriteValue("paddingRight", paddingRight);
  ar.ReadWriteValue("paddingTop", paddingTop);
  ar.ReadWriteValue("paddingBottom", paddingBottom);
  ar.ReadWriteValue("AtlasName", m_szAtlasName);
  if (ar.GetVersion() > 0) {
    ar.ReadWriteValue("NameID", m_nNameID);
    ar.ReadWriteValue("AtlasID", m_nAtlasID);
  }
}
