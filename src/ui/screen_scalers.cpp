/*
 * Adjusts rectangle sizes and canvas matching to the screen or to a given factor. Two of the
 * components work once, in Awake, so a later change of screen size does not reach them; the third
 * waits in Update for its flag and then walks its subtree.
 */
#include "ui/screen_scalers.h"

#include <functional>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "util/log_utils.h"

namespace {

engine::Vec2 ScreenSize() {
  engine::Player* p = engine::Player::Current();
  return p ? engine::Vec2{static_cast<float>(p->screenWidth()), static_cast<float>(p->screenHeight())}
           : engine::Vec2{0, 0};
}

}  // namespace

void DynamicCanvasScaler::Awake() {
  auto* scaler = node()->GetComponent<engine::ui::CanvasScaler>();
  const engine::Vec2 screen = ScreenSize();
  if (!scaler || scaler->referenceResolution.y <= 0 || screen.y <= 0) return;
  const float reference = scaler->referenceResolution.x / scaler->referenceResolution.y;
  // Against a 1920 x 1080 reference (1.78), a 1024 x 768 screen (1.33) gets 0 and a 2400 x 1080
  // screen (2.22) gets 1.
  scaler->matchWidthOrHeight = screen.x / screen.y < reference ? 0.0f : 1.0f;
}

void ScaleWithScreen::Awake() {
  auto* rect = node()->GetComponent<engine::ui::RectTransform>();
  if (!rect || StandardSize.x == 0 || StandardSize.y == 0) return;
  const engine::Vec2 screen = ScreenSize();
  rect->sizeDelta = {rect->sizeDelta->x * screen.x / StandardSize.x, rect->sizeDelta->y * screen.y / StandardSize.y};
}

void LumoScaler::Update() {
  if (!Start) return;
  // Cleared before the walk, so each request scales once; repeated requests multiply, and a factor
  // of 2 applied twice gives 4.
  Start = false;
  std::function<void(engine::Node*)> scale = [&](engine::Node* at) {
    if (auto* rect = at->GetComponent<engine::ui::RectTransform>()) {
      LogUtils::Log("{0}:({1}, {2})", at->name(), rect->sizeDelta->x, rect->sizeDelta->y);
      rect->sizeDelta = {rect->sizeDelta->x * Factor.x, rect->sizeDelta->y * Factor.y};
    }
    for (size_t i = 0; i < at->childCount(); ++i) scale(at->GetChild(i));
  };
  scale(node());
}
