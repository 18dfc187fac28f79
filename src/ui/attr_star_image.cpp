/*
 * Turns a list of attribute values into a radial fan with markers at its tips. SetMax sizes the
 * values and the marker list, SetValue only stores a number, and UpdateDisplay turns the stored
 * numbers into tips_, which OnPopulateMesh later draws. A changed value therefore shows only after
 * UpdateDisplay.
 */
#include "ui/attr_star_image.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "ui/node_copy.h"

using engine::Vec3;
using engine::ui::Image;

void AttrStarImage::Awake() {
  if (NodeImage) markers_.push_back(NodeImage);
}

void AttrStarImage::SetMax(int n) {
  Attributes.assign(static_cast<size_t>(std::max(n, 0)), 0);
  Image* marker = NodeImage.Get();
  if (!marker) return;
  // A marker given after the chart was made (as scripts do) starts the list
  // as one given with the chart would.
  if (markers_.empty()) markers_.push_back(NodeImage);
  auto copyOf = SnapshotTemplate(*marker->node());
  // Starts after the markers already there, so a second call adds just the missing ones. After a
  // smaller n the surplus stays and UpdateDisplay disables it.
  for (int i = static_cast<int>(markers_.size()); i < n && copyOf; ++i) {
    engine::Node* copy = engine::Instantiate(*copyOf, marker->node()->parent());
    copy->SetName("Node" + std::to_string(i));
    copy->SetLocalPosition(marker->node()->localPosition());
    markers_.emplace_back(copy->GetComponent<Image>());
  }
}

void AttrStarImage::SetValue(int index, int value) {
  if (index < 0 || index >= static_cast<int>(Attributes.size())) return;
  Attributes[static_cast<size_t>(index)] = value;
}

void AttrStarImage::UpdateDisplay() {
  const size_t n = Attributes.size();
  for (size_t k = 0; k < markers_.size(); ++k)
    if (Image* m = markers_[k].Get()) m->SetEnabled(k < n);
  tips_.clear();
  const float width = rectTransform()->sizeDelta->x;
  for (size_t k = 0; k < n; ++k) {
    const float a = static_cast<float>(k) * static_cast<float>(Circle) / static_cast<float>(n) *
                    std::numbers::pi_v<float> / 180;
    // Turns StartDirection clockwise by a: with four attributes, k = 1 gives 90 degrees and (0, 1)
    // becomes (1, 0).
    const Vec3 d{std::cos(a) * StartDirection.x + std::sin(a) * StartDirection.y,
                 std::cos(a) * StartDirection.y - std::sin(a) * StartDirection.x, 0};
    // A value of 50 with MaxValue 100 and width 200 gives 100; a value above MaxValue reaches past
    // the width.
    const float length = MaxValue != 0 ? static_cast<float>(Attributes[k]) / MaxValue * width : 0;
    tips_.push_back(Vec3{d.x * length, d.y * length, 0});
    if (k < markers_.size())
      if (Image* m = markers_[k].Get()) engine::ui::EnsureRectTransform(m->node())->SetAnchoredPosition({tips_[k].x, tips_[k].y});
  }
  shown_ = true;
  SetVerticesDirty();
}

void AttrStarImage::Hide() {
  shown_ = false;
  SetVerticesDirty();
}

void AttrStarImage::OnPopulateMesh(engine::ui::VertexHelper& vh) {
  vh.Clear();
  if (!shown_ || tips_.empty()) return;
  const engine::Rgba32 c = ToColor32(color);
  vh.AddVert(Vec3{0, 0, 0}, c, {0.5f, 0.5f});
  for (const Vec3& t : tips_) vh.AddVert(t, c, {0.5f, 0.5f});
  const int n = static_cast<int>(tips_.size());
  // Tip k is vertex k + 1, and the last triangle wraps to vertex 1: three tips give (0,1,2),
  // (0,2,3), (0,3,1).
  for (int k = 0; k < n; ++k) vh.AddTriangle(0, k + 1, k + 1 == n ? 1 : k + 2);
}
