#pragma once
// A list of parent and child panel names with its text description.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class SerializeText;

struct RootChildPanel {
  std::string m_szParentName;
  std::string m_szChildName;
};

class UIRootLoader {
 public:
  std::vector<RootChildPanel> m_AllChild;

  void PushChiid(const std::string& parentName, const std::string& childName);
  void Serialize(SerializeText& ar);
  // Reads the list from its text; nothing for null bytes.
  void ReadFrom(const std::vector<uint8_t>* bytes);
  static void SerializeChildPanel(SerializeText& ar, std::optional<RootChildPanel>& panel);
};
