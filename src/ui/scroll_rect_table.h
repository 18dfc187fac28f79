#pragma once
// ScrollRectTable: a list for scroll views with very many entries. Only the
// lines near the viewport have copies of the item template; copies that scroll
// out are parked far away in a pool and reused, and are never destroyed.
//
// Entries sit in lines of `m_Unit` items (a grid when above 1) that advance
// along the scroll axis from the chosen corner; every item keeps the size the
// render callback gave its copy, and a line is as thick as its thickest item.
// The component moves its own rectangle (the content, 21 times the viewport)
// inside the viewport and keeps it within a band of positions by shifting
// content and copies in opposite directions, so that however long the list is
// dragged its rectangle's edge is never reached. At either end the content's
// edge is laid on the first or last line, so the scroll view's own elastic
// spring brings an end back; a pull is held at `m_Elastic` of the viewport and
// reported once per drag. An optional scrollbar is kept in step both ways.
//
// Layout works in the content's space (x right, y up, origin at the content's
// top-left corner, which is its pivot): a line runs along `layout`, lines step
// along `shift`, and a copy is placed by the centre of its rectangle.
#include <any>
#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/render/rect.h"
#include "serialization/simple_enumerable.h"

namespace engine {
class Node;
class NodeTemplate;
}  // namespace engine
namespace engine::ui {
class PointerEventData;
class RectTransform;
class ScrollRect;
class Scrollbar;
}  // namespace engine::ui

class ScrollRectTable : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ScrollRectTable"; }
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Corner { LeftTop = 0, LeftBottom = 1, RightTop = 2, RightBottom = 3 };
  // Item index, the copy showing it, and the entry's data (empty for a bare count).
  using ItemCallback = engine::Delegate<void(int, engine::ui::RectTransform*, const std::any&)>;
  using Notice = engine::Delegate<void()>;
  static constexpr float EPSILON = 0.001f;
  static constexpr int INCREMENTS[2] = {1, -1};
  static constexpr engine::Vec3 FARAWAY{100000, 100000, 100000};

  engine::Handle<engine::Node> m_Item;
  int m_Unit = 1;
  float m_Elastic = 0.2f;
  engine::Vec2 m_Spacing;
  Axis m_Axis = Axis::Vertical;
  Corner m_Corner = Corner::LeftTop;
  bool m_Center = false;
  float m_Anchor = 0;
  float m_Align = 0;
  bool m_Fixed = false;
  engine::Handle<engine::ui::Scrollbar> scrollbar;
  int maxRenderNumber = 10000;

  ItemCallback onRender, onRelease;
  Notice onDragFront, onDragBack, onEndDragFront, onEndDragBack;

  // Item positions (the fractional part is how far into its line) at the
  // focus, the viewport's leading edge and its trailing edge; the first item
  // of the focus line; the scrollbar's value as last set.
  float baseIndex = 0, startIndex = 0, endIndex = 0;
  int index = 0;
  float scrollbarValue = 1;
  bool dragging = false;
  bool moving = false;  // set by the owner while it moves the content itself
  bool bFited = false;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

  void SetData(int count);
  void SetData(std::vector<std::any> entries);
  int count() const { return data_.Count(); }
  // Jumps so that item position t is at the focus (all copies are rebuilt).
  void SetIndex(float t);
  // Scrolls to item position t through the lines near the current ones, or
  // jumps when it is far; then settles at an end if one is reached.
  void NearIndex(float t);
  void NearIndex(float t, float last, float delta);
  // Stops the scroll view's inertia; with force the content is not movable.
  void Stop(bool force);
  void Move(float, float) {}
  void MoveTo(int, float) {}
  void OnScreenChanged();
  void Refresh();
  // Settles the content on the front or back line when that end shows;
  // true when it moved.
  bool Clamp();
  // The scrollbar's notice: scrolls to the part of the list the value shows.
  void SetValue(float value);

  // Pointer notices from the scroll view's listener.
  void OnBeginDrag(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>);
  void OnDrag(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>);
  void OnEndDrag(engine::Node*, std::shared_ptr<engine::ui::PointerEventData>);

  // Copies made so far (live and parked) and the live ones by item index.
  int copies() const { return copies_; }
  const std::map<int, engine::Handle<engine::ui::RectTransform>>& renders() const { return renders_; }
  int maxIndex() const { return maxIndex_; }
  bool movable() const { return bMovable_; }

 private:
  engine::ui::RectTransform* Content() const;
  engine::ui::ScrollRect* View() const;
  void HookListener();
  void UnhookListener();
  void HookScrollbar();
  void UnhookScrollbar();
  void Render();
  void Resize();
  void OnScroll();
  void Shift(int key, float fraction);
  void Clear();
  void Push(engine::ui::RectTransform* copy);
  engine::ui::RectTransform* Pop();
  void Release(int item, engine::ui::RectTransform* copy);
  std::any Entry(int item) const;
  // Along the scroll direction of a pass: a point's distance, in pixels.
  static float Along(engine::Vec2 p, engine::Vec2 direction) { return p.x * direction.x + p.y * direction.y; }
  engine::Vec2 ViewSize() const { return {viewRect_.width, viewRect_.height}; }
  engine::Vec2 ContentPosition() const;
  void SetContentPosition(engine::Vec2 p);

  // One line's entries while Render lays it out.
  struct Member {
    int item;
    engine::ui::RectTransform* copy;
    engine::Vec2 size;  // with the spacing
    bool made;          // by this render
  };
  std::vector<Member> line_;
  SimpleEnumerable<std::any> data_;
  std::vector<std::any> entries_;  // what data_ shows when a list was given
  int maxIndex_ = 0;
  engine::Rect viewRect_{};
  bool viewChanged_ = true;
  const engine::Node* parentSeen_ = nullptr;
  engine::Vec3 lastMovePos_;
  engine::Vec2 beginPos_, endPos_, basePos_, baseOffset_;
  engine::Vec2 anchor_, baseAnchor_, focusAnchor_, layout_, shift_;
  bool atFront_ = false, atBack_ = false, atBoth_ = false;
  bool bDragFront_ = false, bDragBack_ = false, bEndDragFront_ = false, bEndDragBack_ = false;
  bool bMovable_ = true, renderFlag_ = false;
  bool clamping_ = false;  // Clamp reaches NearIndex, which may jump and Clamp again
  bool warnedNoSize_ = false;
  std::map<int, engine::Handle<engine::ui::RectTransform>> renders_;
  std::map<int, engine::Handle<engine::ui::RectTransform>> indexDict_;
  std::vector<engine::Handle<engine::ui::RectTransform>> pool_;
  int aliveCount_ = 0;
  int copies_ = 0;
  engine::Handle<engine::Node> copiedItem_;
  std::shared_ptr<engine::NodeTemplate> copyOf_;
  engine::Handle<engine::Node> listenerNode_;
  engine::Handle<engine::ui::Scrollbar> hookedBar_;
};
