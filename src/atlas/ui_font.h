#pragma once
// UIFont: the HUD's font as a template component. The font template (see
// UIPrefabLoader) carries one; the font file is read on first use.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/component.h"

namespace engine {
class Font;
}

class UIFont : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "UIFont"; }
  // Makes "UIFont" loadable from node templates.
  static void RegisterTemplateType();

  std::string fontPath;  // a font file in the packaged data folder, or an absolute path
  int32_t fontSize = 16;

  // The loaded font; null and a log line when the file does not load.
  std::shared_ptr<engine::Font> dynamicFont();

 private:
  std::shared_ptr<engine::Font> font_;
};
