#pragma once
// Loads the HUD's font template and settings template through the asset
// system. The instances carry a RefCounter, so the template's request is
// given back when the instance is destroyed.
#include <map>
#include <string>

#include "atlas/ui_font.h"
#include "engine/object.h"

namespace engine {
class Node;
}

class UIPrefabLoader {
 public:
  static inline std::string FontPrefabPath;
  static inline std::string SettingPrefabPath;
  // Loaded fonts by template path, kept while their object lives.
  static inline std::map<std::string, engine::Handle<UIFont>> s_FontList;

  // The cached font, or a new instance of the font template's font; null when
  // the template does not build a node (or that node has no UIFont).
  static UIFont* LoadFont();
  // A new instance of the settings template, or null.
  static engine::Node* LoadSetting();
};
