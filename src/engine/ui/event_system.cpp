/*
 * Turns queued pointer input into notices and keeps the hover, press, drag and selection state
 * between frames. Update puts the mouse readings in the same queue as injected input, then
 * HandleEvent takes the events one by one, finds the pointer's record and passes it to Move, Press
 * or Release. Press and Release begin with a Move, so the raycast and the hovered nodes are
 * current before they send anything. Once the queue is empty, the selected node hears its update,
 * submit and cancel notices.
 */
#include "engine/ui/event_system.h"

#include <algorithm>
#include <cmath>

#include "engine/player.h"
#include "engine/render/scene_query.h"
#include "engine/ui/canvas.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

// Component types that are not a Behaviour have no enabled state to ask for, so their node's
// active state decides. One waiting to be destroyed is refused first and hears nothing more.
bool TakesEvents(Component* c) {
  if (!c || c->destroyPending()) return false;
  if (auto* b = dynamic_cast<Behaviour*>(c)) return b->isActiveAndEnabled();
  return c->node() && c->node()->activeInHierarchy();
}

EventSystem* EventSystem::current() {
  return FindActive<EventSystem>([](EventSystem* e) { return e->enabled() && !e->destroyPending(); });
}

// Makes the record on the first event of an id and keeps it afterwards, which lets click counts
// and the last press outlive a release. HandleEvent holds one returned reference while it asks for
// others.
EventSystem::Pointer& EventSystem::PointerFor(int id) {
  for (auto& [pid, p] : pointers_)
    if (pid == id) return p;
  pointers_.emplace_back(id, Pointer{std::make_shared<PointerEventData>(), false});
  pointers_.back().second.data->pointerId = id;
  return pointers_.back().second;
}

const PointerEventData* EventSystem::pointer(int id) const {
  for (const auto& [pid, p] : pointers_)
    if (pid == id) return p.data.get();
  return nullptr;
}

// Makes room by dropping from the front, so the newest event gets in. Raising the limit to at
// least 1 also ends the loop: with a limit of 0 it would go on to pop an empty queue.
void EventSystem::Queue(Queued q) {
  while (static_cast<int>(queue_.size()) >= std::max(maxQueuedEvents, 1)) queue_.pop_front();
  queue_.push_back(q);
}

// A negative id stands for the mouse and is worked out again from the button: button 1 gives id
// -2, and button 7 is clamped to 2 and gives -3. A touch id such as 4 is kept.
void EventSystem::InjectPointerDown(Vec2 s, int button, int id) {
  Queue({Queued::Down, id < 0 ? -1 - std::clamp(button, 0, 2) : id, std::clamp(button, 0, 2), s, {}});
}
void EventSystem::InjectPointerMove(Vec2 s, int id) { Queue({Queued::Move, id, 0, s, {}}); }
void EventSystem::InjectPointerUp(Vec2 s, int button, int id) {
  Queue({Queued::Up, id < 0 ? -1 - std::clamp(button, 0, 2) : id, std::clamp(button, 0, 2), s, {}});
}
void EventSystem::InjectScroll(Vec2 s, Vec2 delta) { Queue({Queued::Scroll, -1, 0, s, delta}); }

void EventSystem::ProcessQueued() {
  while (!queue_.empty()) {
    // Copied and popped before handling, because a handler may inject input or call ProcessQueued
    // itself. Events it injects are handled in this same loop.
    const Queued q = queue_.front();
    queue_.pop_front();
    HandleEvent(q);
  }
}

void EventSystem::ReadMouse() {
  Player* player = Player::Current();
  if (!player || !useMouse) return;
  const Input& in = player->input();
  const Vec2 m = in.mousePosition();
  // The platform mouse joins the queue, ahead of injected input.
  Queued mouse[8];
  // Eight entries are enough: one move, a down and an up for each of three buttons, and one
  // scroll. Down is written before up, so a click within one frame still arrives as press, then
  // release.
  int n = 0;
  // lastMouse_ starts at -1e9, which fails the first test, so the first reading only records where
  // the mouse is and sends no move.
  if (lastMouse_.x > -1e8f && !(m == lastMouse_)) mouse[n++] = {Queued::Move, -1, 0, m, {}};
  lastMouse_ = m;
  for (int b = 0; b < 3; ++b) {
    if (in.GetMouseButtonDown(b)) mouse[n++] = {Queued::Down, -1 - b, b, m, {}};
    if (in.GetMouseButtonUp(b)) mouse[n++] = {Queued::Up, -1 - b, b, m, {}};
  }
  if (const Vec2 w = in.mouseScrollDelta(); w.x != 0 || w.y != 0) mouse[n++] = {Queued::Scroll, -1, 0, m, w};
  if (n > 0) queue_.insert(queue_.begin(), mouse, mouse + n);
}

void EventSystem::Update() {
  // Layout once per frame before the raycasts: events of one frame see the
  // screen as it was drawn (a handler's changes show from the next frame).
  ReadMouse();
  if (!queue_.empty()) Canvas::ForceUpdateCanvases();
  ProcessQueued();
  Node* sel = selected_.Get();
  if (sel) {
    baseData_->used = false;
    Execute<IUpdateSelectedHandler>(sel, *baseData_, &IUpdateSelectedHandler::OnUpdateSelected);
  }
  Player* player = Player::Current();
  // The selected node is fetched again because the update notice above may have changed the
  // selection or destroyed the node.
  if (sendNavigationEvents && player && (sel = selected_.Get())) {
    baseData_->used = false;
    if (player->input().GetKeyDown(KeyCode::Return)) Execute<ISubmitHandler>(sel, *baseData_, &ISubmitHandler::OnSubmit);
    if (player->input().GetKeyDown(KeyCode::Escape)) Execute<ICancelHandler>(sel, *baseData_, &ICancelHandler::OnCancel);
  }
}

void EventSystem::OnDisable() {
  // Pointers that leave with the system exit what they hovered.
  for (auto& [id, p] : pointers_) EnterExit(*p.data, nullptr);
}

void EventSystem::HandleEvent(const Queued& q) {
  Pointer& p = PointerFor(q.pointerId);
  switch (q.kind) {
    case Queued::Move:
      // A mouse move drives every mouse button's pointer: the left one hovers.
      if (q.pointerId < 0) {
        // Right and middle pointers need moves only while pressed, to drive their drags. Unpressed
        // ones can lag behind, since Press moves them before anything else.
        for (int b = 1; b < 3; ++b)
          if (Pointer& o = PointerFor(-1 - b); o.pressed) Move(o, q.position);
      }
      Move(p, q.position);
      break;
    case Queued::Down:
      // A second down without an up between is ignored, and so is an up without a down, so presses
      // and releases stay paired for each pointer.
      if (!p.pressed) Press(p, q.position, q.button);
      break;
    case Queued::Up:
      if (p.pressed) Release(p, q.position);
      break;
    case Queued::Scroll: {
      // Moving first aims the scroll at the node under the wheel's own position. The scroll delta
      // is cleared after the notice so that later notices of this pointer do not carry it.
      Move(p, q.position);
      PointerEventData& d = *p.data;
      d.scrollDelta = q.delta;
      d.used = false;
      ExecuteHierarchy<IScrollHandler>(d.pointerCurrentRaycast.node.Get(), d, &IScrollHandler::OnScroll);
      d.scrollDelta = {};
      break;
    }
  }
}

void EventSystem::Move(Pointer& p, Vec2 position) {
  PointerEventData& d = *p.data;
  d.delta = position - d.position;
  d.position = position;
  d.pointerCurrentRaycast = RaycastFirst(position);
  // Pressed mouse buttons other than the left one do not change hovering.
  if (d.pointerId >= -1) EnterExit(d, d.pointerCurrentRaycast.node.Get());
  if (p.pressed && d.IsPointerMoving()) Drag(p);
}

// The Move here runs while the pointer still counts as unpressed, so the jump to the press
// position cannot start a drag.
void EventSystem::Press(Pointer& p, Vec2 position, int button) {
  PointerEventData& d = *p.data;
  Move(p, position);
  d.button = static_cast<PointerButton>(button);
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = position;
  d.pointerPressRaycast = d.pointerCurrentRaycast;
  d.used = false;
  // The hit node may be a child of the selected one, such as a label in a button. The search goes
  // up to the nearest select handler, so pressing the label keeps the button selected.
  Node* hit = d.pointerCurrentRaycast.node.Get();
  // Pressing elsewhere than the selected node deselects it.
  if (GetEventHandler<ISelectHandler>(hit) != selected_.Get()) SetSelectedGameObject(nullptr);
  Node* pressed = ExecuteHierarchy<IPointerDownHandler>(hit, d, &IPointerDownHandler::OnPointerDown);
  // With no taker for the down notice, the nearest click handler owns the press, so a node that
  // handles clicks alone can still be clicked.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(hit);
  Player* player = Player::Current();
  const double now = player ? player->time().unscaledTime : 0;
  // Time is measured from the previous press, not from the first. With the default 0.3 seconds,
  // presses of one node at 10.0, 10.2 and 10.4 count 1, 2 and 3.
  if (pressed && pressed == d.lastPress.Get() && now - d.clickTime < doubleClickTime) ++d.clickCount;
  else d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = pressed;
  d.rawPointerPress = hit;
  d.pointerDrag = GetEventHandler<IDragHandler>(hit);
  if (Node* drag = d.pointerDrag.Get())
    Execute<IInitializePotentialDragHandler>(drag, d, &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  p.pressed = true;
}

// Move runs while the pointer is still pressed, so a release far from the press can itself begin
// the drag, and then ends in a drop instead of a click.
void EventSystem::Release(Pointer& p, Vec2 position) {
  PointerEventData& d = *p.data;
  Move(p, position);
  d.used = false;
  if (Node* press = d.pointerPress.Get()) Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
  Node* hit = d.pointerCurrentRaycast.node.Get();
  // Handlers are compared, not hit nodes: pressing a button's icon and releasing over its label is
  // still a click, as both lead up to the button.
  Node* clickHandler = GetEventHandler<IPointerClickHandler>(hit);
  Node* press = d.pointerPress.Get();
  if (press && press == clickHandler && d.eligibleForClick)
    Execute<IPointerClickHandler>(press, d, &IPointerClickHandler::OnPointerClick);
  else if (d.pointerDrag.Get() && d.dragging)
    ExecuteHierarchy<IDropHandler>(hit, d, &IDropHandler::OnDrop);
  if (Node* drag = d.pointerDrag.Get(); drag && d.dragging)
    Execute<IEndDragHandler>(drag, d, &IEndDragHandler::OnEndDrag);
  if (press) d.lastPress = press;
  // The press and drag fields are reset only after the last notice, so click, drop and end-drag
  // handlers can still read them.
  d.eligibleForClick = false;
  d.pointerPress = nullptr;
  d.rawPointerPress = nullptr;
  d.pointerDrag = nullptr;
  d.dragging = false;
  p.pressed = false;
  // A finger lifted leaves what it touched.
  if (d.pointerId >= 0) EnterExit(d, nullptr);
}

// Called for each real movement while pressed. With the default threshold of 10 pixels, a move of
// (6, 7) is about 9.2 and does nothing, while (6, 8) is exactly 10 and begins the drag. Press
// turns the threshold on before the initialize notice, so a handler of that notice can turn it off
// for this press.
void EventSystem::Drag(Pointer& p) {
  PointerEventData& d = *p.data;
  Node* drag = d.pointerDrag.Get();
  if (!drag) return;
  if (!d.dragging) {
    const Vec2 moved = d.position - d.pressPosition;
    const float distance = std::sqrt(moved.x * moved.x + moved.y * moved.y);
    if (d.useDragThreshold && distance < static_cast<float>(pixelDragThreshold)) return;
    Execute<IBeginDragHandler>(drag, d, &IBeginDragHandler::OnBeginDrag);
    d.dragging = true;
    // A press that became a drag is no click, even on the node that drags.
    d.eligibleForClick = false;
  }
  // Clearing pointerPress makes this happen once per press and keeps Release from sending a second
  // up.
  if (Node* press = d.pointerPress.Get(); press && press != drag) {
    Execute<IPointerUpHandler>(press, d, &IPointerUpHandler::OnPointerUp);
    d.eligibleForClick = false;
    d.pointerPress = nullptr;
    d.rawPointerPress = nullptr;
  }
  // Looked up again, as the handlers called above may have destroyed the node.
  if ((drag = d.pointerDrag.Get())) Execute<IDragHandler>(drag, d, &IDragHandler::OnDrag);
}

// Exits and enters just the part of the two ancestor chains that differs. Going from A to B, both
// children of one panel, A exits and B enters while the panel hears nothing; going from A to the
// panel, only A exits. With no new node, or when the old one is gone, everything still in hovered
// exits, last added first.
void EventSystem::EnterExit(PointerEventData& d, Node* newEnter) {
  Node* old = d.pointerEnter.Get();
  if (!newEnter || !old) {
    for (size_t i = d.hovered.size(); i-- > 0;)
      if (Node* h = d.hovered[i].Get()) Execute<IPointerExitHandler>(h, d, &IPointerExitHandler::OnPointerExit);
    d.hovered.clear();
    d.pointerEnter = nullptr;
    if (!newEnter) return;
    old = nullptr;
  }
  if (old == newEnter) return;
  // The deepest node that is an ancestor of both (or itself) keeps hovering.
  Node* common = nullptr;
  for (Node* a = old; a && !common; a = a->parent())
    for (Node* b = newEnter; b; b = b->parent())
      if (a == b) {
        common = a;
        break;
      }
  for (Node* t = old; t && t != common; t = t->parent()) {
    Execute<IPointerExitHandler>(t, d, &IPointerExitHandler::OnPointerExit);
    std::erase_if(d.hovered, [t](const Handle<Node>& h) { return h.Get() == t || !h; });
  }
  d.pointerEnter = newEnter;
  for (Node* t = newEnter; t && t != common; t = t->parent()) {
    Execute<IPointerEnterHandler>(t, d, &IPointerEnterHandler::OnPointerEnter);
    d.hovered.push_back(t);
  }
}

void EventSystem::SetSelectedGameObject(Node* node) {
  if (selecting_) return;  // a select or deselect handler selecting again is ignored
  if (node == selected_.Get()) return;
  // The flag covers both notices. selected_ still holds the old node during OnDeselect and already
  // holds the new one during OnSelect.
  selecting_ = true;
  baseData_->used = false;
  if (Node* old = selected_.Get()) Execute<IDeselectHandler>(old, *baseData_, &IDeselectHandler::OnDeselect);
  selected_ = node;
  if (node) Execute<ISelectHandler>(node, *baseData_, &ISelectHandler::OnSelect);
  selecting_ = false;
}

namespace {
// index must be a valid position in the canvas's item list; it also becomes the depth of the
// result.
RaycastResult ResultOf(Canvas* canvas, int index, Vec2 screen) {
  const CanvasItem& item = canvas->items()[static_cast<size_t>(index)];
  RaycastResult r;
  r.node = item.graphic->node();
  r.graphic = item.graphic;
  r.canvas = canvas;
  r.sortingLayer = canvas->sortingLayerID();
  r.sortingOrder = canvas->renderOrder();
  r.depth = index;
  r.screenPosition = screen;
  r.worldPosition = canvas->ScreenToWorld(screen);
  return r;
}

// A nested canvas is judged by its root's raycaster alone.
bool Raycasts(Canvas* canvas) {
  auto* raycaster = canvas->rootCanvas()->node()->GetComponent<GraphicRaycaster>();
  return raycaster && raycaster->isActiveAndEnabled();
}
}  // namespace

void EventSystem::RaycastAll(Vec2 screen, std::vector<RaycastResult>& out) const {
  out.clear();
  thread_local std::vector<Canvas*> canvases;
  thread_local std::vector<int> hits;
  Canvas::SortedCanvases(canvases);
  // Topmost canvas first, and inside a canvas the last drawn first.
  for (size_t ci = canvases.size(); ci-- > 0;) {
    Canvas* canvas = canvases[ci];
    if (!Raycasts(canvas)) continue;
    canvas->RaycastAll(screen, hits);
    for (int index : hits) out.push_back(ResultOf(canvas, index, screen));
  }
}

// Stops at the first canvas with a hit. A negative index means this canvas has none, and the empty
// result at the end has a null node, which makes Move clear the hovering.
RaycastResult EventSystem::RaycastFirst(Vec2 screen) const {
  thread_local std::vector<Canvas*> canvases;
  Canvas::SortedCanvases(canvases);
  for (size_t ci = canvases.size(); ci-- > 0;) {
    Canvas* canvas = canvases[ci];
    if (!Raycasts(canvas)) continue;
    if (const int index = canvas->RaycastTop(screen); index >= 0) return ResultOf(canvas, index, screen);
  }
  return {};
}

// Answers from the hover state of the pointer's last event, without a new raycast. Ids -2 and -3
// do not track hovering, so ask with -1 for the mouse.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* d = pointer(pointerId);
  return d && d->pointerEnter.Get();
}

}  // namespace engine::ui
