/*
 * Turns the stored path into a font on first request and hands out the same shared font
 * afterwards.
 */
#include "atlas/ui_font.h"

#include <filesystem>

#include "engine/fonts/font.h"
#include "engine/player.h"
#include "engine/templates/node_template.h"

void UIFont::RegisterTemplateType() {
  engine::TemplateRegistry::Register<UIFont>("UIFont", engine::Field("fontPath", &UIFont::fontPath),
                                             engine::Field("fontSize", &UIFont::fontSize));
}

std::shared_ptr<engine::Font> UIFont::dynamicFont() {
  if (!font_ && !fontPath.empty()) {
    std::filesystem::path path(fontPath);
    // Without a current player the path stays relative, so it is not anchored to the data folder.
    if (path.is_relative())
      if (auto* player = engine::Player::Current()) path = std::filesystem::path(player->application().dataPath()) / path;
    font_ = engine::Font::FromFile(path.string(), fontSize);
  }
  return font_;
}
