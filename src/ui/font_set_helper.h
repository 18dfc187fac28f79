#pragma once
// An authoring aid: in a frame in which Set is true it clears it and gives
// every text label of its subtree the font ReplaceFont and the style Style.
#include <memory>

#include "engine/component.h"
#include "engine/fonts/font.h"

class FontSetHelper final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "FontSetHelper"; }
  std::shared_ptr<engine::Font> ReplaceFont;
  engine::FontStyle Style = engine::FontStyle::Normal;
  bool Set = false;
  void Update() override;
};
