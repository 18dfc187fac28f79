#pragma once
// Screen-space floating texts: short values or messages that pop up as UI
// labels under the component's node, grow in, wait, then rise and fade,
// newer entries stacking under older ones. Numbers added within a second of
// one of the same sign merge into it. Labels are pooled: after waking, up to
// maxTextCount entries create no node.
#include "hud/label_hud.h"

class HUDText final : public LabelHud {
 public:
  const char* TypeName() const override { return "HUDText"; }

  // A number: 0 is ignored; one of the same sign added less than a second
  // ago takes it in.
  void Add(float value, engine::ColorF colour, float stay) { AddShown(value, colour, stay, std::nullopt); }
  void Add(const std::string& text, engine::ColorF colour, float stay) { AddShown(text, colour, stay, std::nullopt); }

  // Waking fills the pool, so the first entries create no node.
  void Awake() override {
    TakeCurves();
    Prefill();
  }

 protected:
  void Place(Entry& e, float y) override;
};
