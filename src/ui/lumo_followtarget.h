#pragma once
// A UI element kept over a scene object: each frame the target's world
// position is projected through the camera and the element placed there, on
// the canvas rectangle's plane when one is given.
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Camera;
class Node;
namespace ui {
class RectTransform;
}
}  // namespace engine

class LumoFollowtarget final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "LumoFollowtarget"; }
  engine::Handle<engine::Node> Target;

  void SetTarget(engine::Node* target);
  void SetCam(engine::Camera* camera) { _mainCam = camera; }
  void SetCanvasTrans(engine::ui::RectTransform* canvas) { _cavasTrans = canvas; }

  void Awake() override;
  void Update() override;

 private:
  engine::Handle<engine::Node> _targetTransform;
  engine::Handle<engine::Camera> _mainCam;
  engine::Handle<engine::ui::RectTransform> _cavasTrans;
};
