/*
 * Gives the floating components their shared clock, number text, label styling and placement. The
 * placement functions accept a null rectangle: Anchor still moves the node to its parent, but sets
 * no position.
 */
#include "hud/floating_hud.h"

#include <cmath>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "ui/text_gradient_color.h"

namespace floating {

float Now() {
  engine::Player* p = engine::Player::Current();
  return p ? static_cast<float>(p->time().realtimeSinceStartup) : 0;
}

int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

// The sign is chosen before rounding, so 0.4 gives "+0" and -0.4 gives "0".
std::string SignedText(float value) { return (value >= 0 ? "+" : "") + std::to_string(RoundToInt(value)); }

float LastKeyTime(const engine::AnimationCurve& curve) {
  return curve.keys().empty() ? 0 : curve.keys().back().time;
}

void StyleLabel(engine::ui::Text& label, const LabelLook& look) {
  label.font = look.font;
  label.fontSize = look.fontSize;
  label.fontStyle = look.fontStyle;
  label.horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
  label.verticalOverflow = engine::ui::VerticalWrapMode::Overflow;
  auto* gradient = label.node()->GetComponent<TextGradientColor>();
  // The gradient is switched off, not removed, so a reused label can get it back without adding
  // another.
  if (!look.applyGradient) {
    if (gradient) gradient->SetEnabled(false);
    return;
  }
  if (!gradient) gradient = label.node()->AddComponent<TextGradientColor>();
  gradient->SetEnabled(true);
  gradient->topColor = look.gradientTop.ToRgba32();
  gradient->bottomColor = look.gradienBottom.ToRgba32();
}

void PlaceAnchored(engine::ui::RectTransform* rect, engine::Vec3 start, float y) {
  if (rect) rect->SetAnchoredPosition({start.x, start.y + y});
}

void Anchor(engine::Node& node, engine::ui::RectTransform* rect, const Anchoring& where, float y) {
  node.SetParent(where.parent, true);
  if (rect) {
    rect->anchorMax = where.anchorMax;
    rect->anchorMin = where.anchorMin;
  }
  // Placed last, because an anchored position is measured from the anchors set above.
  PlaceAnchored(rect, where.start, y);
}

}  // namespace floating
