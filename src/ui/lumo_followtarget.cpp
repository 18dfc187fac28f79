/*
 * Keeps its node drawn over a target by projecting the target through a camera each Update, then
 * placing the node at the screen point or on the canvas plane.
 */
#include "ui/lumo_followtarget.h"

#include <cmath>

#include "engine/node.h"
#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

// A camera given through SetCam before this runs is replaced by the main one; a target given
// through SetTarget survives, as that writes both fields.
void LumoFollowtarget::Awake() {
  _mainCam = engine::Camera::main();
  _targetTransform = Target;
}

void LumoFollowtarget::SetTarget(engine::Node* target) {
  Target = target;
  _targetTransform = target;
}

void LumoFollowtarget::Update() {
  engine::Node* target = _targetTransform.Get();
  engine::Camera* cam = _mainCam.Get();
  if (!target || !cam) return;
  const engine::Vec3 screen = cam->WorldToScreenPoint(target->position());
  engine::ui::RectTransform* canvas = _cavasTrans.Get();
  // Without a canvas, the projected coordinates serve directly as the position, at z 0.
  if (!canvas) {
    node()->SetPosition({screen.x, screen.y, 0});
    return;
  }
  // Where the camera's ray through the screen point meets the canvas plane.
  const engine::ViewRay ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
  const engine::Vec3 normal = canvas->node()->forward();
  const float facing = ray.direction.Dot(normal);
  // A ray nearly parallel to the plane would make the division below blow up, so the node keeps
  // its last position.
  if (std::fabs(facing) < 1e-6f) return;
  const float distance = (canvas->node()->position() - ray.origin).Dot(normal) / facing;
  // A negative distance means the plane lies behind the ray's origin.
  if (distance < 0) return;
  node()->SetPosition(ray.GetPoint(distance));
}
