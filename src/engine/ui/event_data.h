#pragma once
// What pointer and selection notices carry.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"
#include "engine/object.h"

namespace engine {
class Node;
}

namespace engine::ui {

class Graphic;
class Canvas;

struct RaycastResult {
  Handle<Node> node;
  Handle<Graphic> graphic;
  Handle<Canvas> canvas;
  int sortingLayer = 0, sortingOrder = 0, depth = 0;
  Vec2 screenPosition;
  Vec3 worldPosition;
  bool isValid() const { return static_cast<bool>(node); }
};

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

class BaseEventData {
 public:
  virtual ~BaseEventData() = default;
  // A handler marks the event used to tell later handlers it was taken.
  bool used = false;
  Handle<Node> selectedObject;
};

class PointerEventData : public BaseEventData, public std::enable_shared_from_this<PointerEventData> {
 public:
  int pointerId = -1;  // -1.. -3: mouse buttons; 0 and up: touches
  Vec2 position, delta, pressPosition, scrollDelta;
  PointerButton button = PointerButton::Left;
  int clickCount = 0;
  double clickTime = -1;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  Handle<Node> pointerEnter;     // the node the pointer is over (its enter handler)
  Handle<Node> pointerPress;     // the node that took the press
  Handle<Node> rawPointerPress;  // the node hit by the press
  Handle<Node> lastPress;
  Handle<Node> pointerDrag;      // the node that takes the drag
  RaycastResult pointerCurrentRaycast, pointerPressRaycast;
  std::vector<Handle<Node>> hovered;  // every node under the pointer that heard enter

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
};

}  // namespace engine::ui
