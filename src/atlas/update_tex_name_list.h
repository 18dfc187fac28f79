#pragma once
// A plain list of sprite-and-texture pairs kept for content tools.
#include <memory>
#include <string>
#include <vector>

#include "atlas/ui_sprite_info.h"

namespace engine {
class Texture2D;
}

struct SelecctTexInfo {
  std::shared_ptr<engine::Texture2D> texture;
  std::string spriteName;
  std::string assetName;
  std::string atlasName;
  UISpriteInfo sprite;
};

class UpdateTexNameList {
 public:
  void push_back(const SelecctTexInfo& info) { m_list.push_back(info); }
  std::vector<SelecctTexInfo> m_list;
};
