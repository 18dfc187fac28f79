#pragma once
// The event system: turns pointer input (the mouse, touches, and pointer
// input injected by tests and scripts, all through one path) into notices to
// the UI nodes under the pointer, and keeps the selected node.
//
// Per pointer, in order: enter/exit as the hovered node changes; on press:
// down, then (for a drag handler) initialize-potential-drag; moving beyond
// `pixelDragThreshold` while pressed: begin-drag, then drag on each move (a
// press taken by another node hears up and loses its click); on release: up,
// then click when released over the node that took the press and no drag
// began, else drop; then end-drag. The wheel sends scroll to the node under
// the pointer.
#include <deque>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/ui/event_data.h"

namespace engine::ui {

class Canvas;

// Makes a root canvas (and the canvases nested in it) take pointer input.
class GraphicRaycaster final : public Behaviour {
 public:
  const char* TypeName() const override { return "GraphicRaycaster"; }
};

class EventSystem final : public Behaviour {
 public:
  const char* TypeName() const override { return "EventSystem"; }

  int pixelDragThreshold = 10;
  float doubleClickTime = 0.3f;  // seconds between presses that count as one multi-click
  bool useMouse = true;          // read the platform mouse from Input
  bool sendNavigationEvents = true;  // Return submits, Escape cancels the selected node
  // Injected events waiting for the next update, at most this many (older ones are dropped).
  int maxQueuedEvents = 1024;

  // The first enabled event system of the scene, or null.
  static EventSystem* current();

  // Pointer input, handled at this system's next update in the order given.
  // Mouse buttons use pointer id -1 (left), -2 (right), -3 (middle); touches 0 and up.
  void InjectPointerDown(Vec2 screen, int button = 0, int pointerId = -1);
  void InjectPointerMove(Vec2 screen, int pointerId = -1);
  void InjectPointerUp(Vec2 screen, int button = 0, int pointerId = -1);
  void InjectScroll(Vec2 screen, Vec2 delta);
  // Handles injected input now instead of at the next update.
  void ProcessQueued();

  Node* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(Node* node);
  bool alreadySelecting() const { return selecting_; }

  // Every UI graphic under the screen point, topmost first, as the canvases
  // were last brought up to date (Canvas::ForceUpdateCanvases).
  void RaycastAll(Vec2 screen, std::vector<RaycastResult>& out) const;
  // The topmost of them (what a pointer event goes to).
  RaycastResult RaycastFirst(Vec2 screen) const;
  bool IsPointerOverGameObject(int pointerId = -1) const;
  // The state of a pointer (null before its first event).
  const PointerEventData* pointer(int pointerId) const;

  void Update() override;
  void OnDisable() override;

 private:
  struct Queued {
    enum Kind { Down, Move, Up, Scroll } kind;
    int pointerId;
    int button;
    Vec2 position, delta;
  };
  struct Pointer {
    std::shared_ptr<PointerEventData> data;
    bool pressed = false;
  };
  Pointer& PointerFor(int id);
  void Queue(Queued q);
  void HandleEvent(const Queued& q);
  void Move(Pointer& p, Vec2 position);
  void Press(Pointer& p, Vec2 position, int button);
  void Release(Pointer& p, Vec2 position);
  void Drag(Pointer& p);
  void EnterExit(PointerEventData& d, Node* newEnter);
  void ReadMouse();

  std::deque<std::pair<int, Pointer>> pointers_;  // a deque: adding keeps references valid
  std::deque<Queued> queue_;
  Handle<Node> selected_;
  bool selecting_ = false;
  std::shared_ptr<PointerEventData> baseData_ = std::make_shared<PointerEventData>();
  Vec2 lastMouse_{-1e9f, -1e9f};
};

}  // namespace engine::ui
