#pragma once
// Floating labels placed by anchored position under a parent given per
// entry (a unit frame, a slot of a panel) instead of under the component's
// node; otherwise as HUDText. Entries are created on demand.
#include "hud/label_hud.h"

class WorldPosHud final : public LabelHud {
 public:
  const char* TypeName() const override { return "WorldPosHud"; }

  void Add(float value, engine::ColorF colour, float stay, engine::Vec3 startPos, engine::Node* parent,
           engine::Vec2 anchorMax, engine::Vec2 anchorMin) {
    AddShown(value, colour, stay, floating::Anchoring{startPos, parent, anchorMax, anchorMin});
  }
  void Add(const std::string& text, engine::ColorF colour, float stay, engine::Vec3 startPos, engine::Node* parent,
           engine::Vec2 anchorMax, engine::Vec2 anchorMin) {
    AddShown(text, colour, stay, floating::Anchoring{startPos, parent, anchorMax, anchorMin});
  }

 protected:
  void Place(Entry& e, float y) override;
};
