#pragma once
// AttrStarImage: an attribute star chart. One spoke per attribute, turning
// clockwise from `StartDirection`, each as long as its value's share of
// `MaxValue` times the rectangle's width; drawn as a triangle fan from the
// centre, with an optional marker image at each tip.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"

namespace engine::ui {
class Image;
}

class AttrStarImage : public engine::ui::Graphic {
 public:
  const char* TypeName() const override { return "AttrStarImage"; }
  static constexpr int Circle = 360;
  std::vector<int> Attributes;
  engine::Handle<engine::ui::Image> NodeImage;
  float MaxValue = 100;
  engine::Vec3 StartDirection{0, 1, 0};

  void Awake() override;
  void OnDisable() override { Hide(); }
  void OnEnable() override { shown_ = true; }

  // n attributes, all zero; with a marker template, markers up to n.
  void SetMax(int n);
  // Ignored when index is outside the attributes.
  void SetValue(int index, int value);
  // Builds the fan (and places the markers) from the current values.
  void UpdateDisplay();
  // Draws nothing until the next UpdateDisplay.
  void Hide();

  // The spoke tips of the last UpdateDisplay, in the rectangle's space.
  const std::vector<engine::Vec3>& tips() const { return tips_; }
  void OnPopulateMesh(engine::ui::VertexHelper& vh) override;

 private:
  std::vector<engine::Handle<engine::ui::Image>> markers_;
  std::vector<engine::Vec3> tips_;
  bool shown_ = false;
};
