/*
 * One Serialize routine describes the list's layout, and ReadFrom drives it in read mode over a
 * byte buffer, with SerializeChildPanel handling each entry.
 */
#include "atlas/ui_root_loader.h"

#include "serialization/serialize_text.h"

void UIRootLoader::PushChiid(const std::string& parentName, const std::string& childName) {
  m_AllChild.push_back({parentName, childName});
}

void UIRootLoader::Serialize(SerializeText& ar) {
  // Written for readers of the file; the list has one layout only.
  uint8_t version = 0;
  ar.ReadWriteValue("Version", version);
  ar.SerializeArray("ChildCount", m_AllChild, &UIRootLoader::SerializeChildPanel);
}

void UIRootLoader::ReadFrom(const std::vector<uint8_t>* bytes) {
  if (!bytes) return;
  SerializeText ar(SerializeType::read, bytes->data(), static_cast<int32_t>(bytes->size()));
  Serialize(ar);
}

void UIRootLoader::SerializeChildPanel(SerializeText& ar, std::optional<RootChildPanel>& panel) {
  // An entry may arrive empty; it must hold a panel before its two name fields can be bound below.
  if (!panel) panel.emplace();
  ar.ReadWriteValue("ParentName", panel->m_szParentName);
  ar.ReadWriteValue("ChildName", panel->m_szChildName);
}
