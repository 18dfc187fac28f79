#pragma once
// Keeps the particle and mesh renderers below an effect drawn relative to
// the nearest UI canvas above it: each renderer's own sorting order is kept
// as an offset from the canvas's order, and follows the canvas when its
// order changes.
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"

class ParticalOrderInLayer final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ParticalOrderInLayer"; }

  // Finds the canvas again and re-applies its order to every recorded renderer.
  void Refresh();

  // Each recorded renderer with its order relative to the canvas.
  const std::vector<std::pair<engine::Handle<engine::Renderer>, int>>& recorded() const { return recorded_; }
  engine::ui::Canvas* canvas() const { return canvas_.Get(); }

 protected:
  void Awake() override;
  void OnEnable() override { Refresh(); }
  void Update() override;

 private:
  std::vector<std::pair<engine::Handle<engine::Renderer>, int>> recorded_;
  engine::Handle<engine::ui::Canvas> canvas_;
  int appliedOrder_ = 0;
};
