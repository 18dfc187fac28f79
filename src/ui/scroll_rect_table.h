#pragma once
// ScrollRectTable: a list for scroll views with very many entries of one
// size. Only the lines near the viewport have copies of the item template;
// copies that scroll out are parked far away in a pool and reused, and are
// never destroyed. The component moves its own rectangle (the content, 21
// times the viewport) inside the viewport and keeps it within a band of
// positions by shifting content and copies in opposite directions, so that
// however long the list is dragged its rectangle's edge is never reached.
// Both ends are elastic: they may be pulled by `m_Elastic` of the viewport
// and spring back; pulling past an end is reported once per drag.
#include <map>
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Node;
class NodeTemplate;
}
namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

class ScrollRectTable : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ScrollRectTable"; }
  enum class Axis { Horizontal = 0, Vertical = 1 };
  using ItemCallback = engine::Delegate<void(int, engine::ui::RectTransform*)>;
  using Notice = engine::Delegate<void()>;
  static constexpr float EPSILON = 0.001f;
  static constexpr engine::Vec3 FARAWAY{100000, 100000, 100000};

  engine::Handle<engine::Node> m_Item;
  int m_Unit = 1;
  float m_Elastic = 0.2f;
  engine::Vec2 m_Spacing;
  Axis m_Axis = Axis::Vertical;
  bool m_Fixed = false;
  int maxRenderNumber = 10000;

  ItemCallback onRender, onRelease;
  Notice onDragFront, onDragBack, onEndDragFront, onEndDragBack;

  // Readable state: the first and one past the last line item in view (with
  // the fraction of the line that shows), the first item of the first line.
  float startIndex = 0, endIndex = 0;
  int index = 0;
  bool dragging = false;
  bool bFited = false;

  void Start() override { Refresh(); }
  void LateUpdate() override;
  void OnDestroy() override;

  void SetData(int count);
  int count() const { return count_; }
  // Scrolls so that item position t (item index, fraction into its line) is
  // at the viewport's leading edge.
  void SetIndex(float t);
  void Stop(bool force);
  void Move(float, float) {}
  void MoveTo(int, float) {}
  void OnScreenChanged() { Refresh(); }
  void Refresh();


  // Copies made so far (live and parked) and the live ones by item index.
  int copies() const { return copies_; }
  const std::map<int, engine::Handle<engine::ui::RectTransform>>& renders() const { return renders_; }
  int maxIndex() const { return maxIndex_; }

 private:
  engine::ui::RectTransform* Content() const;
  engine::Vec2 ViewSize() const;
  float Step() const;               // one line along the scroll axis
  float Scroll() const;             // content position along the scroll axis
  void SetScroll(float s);
  float MaxScroll() const;          // scroll of the back end, from the front
  void Render();
  void Resize();
  void Clamp(float dt);
  void Place(engine::ui::RectTransform* copy, int item) const;
  void Clear();
  // Drags are the scroll view's; the table follows its dragging state.
  void BeginDrag();
  void EndDrag();
  engine::ui::ScrollRect* View() const;
  void Push(engine::ui::RectTransform* copy);
  engine::ui::RectTransform* Pop();

  int count_ = 0;
  int maxIndex_ = 0;
  float base_ = 0;                  // scroll at which line 0 is at the leading edge
  float lastScroll_ = 0;
  bool renderFlag_ = true;
  bool firedFront_ = false, firedBack_ = false, pulledFront_ = false, pulledBack_ = false;
  std::map<int, engine::Handle<engine::ui::RectTransform>> renders_;
  std::vector<engine::Handle<engine::ui::RectTransform>> pool_;
  int aliveCount_ = 0;
  int copies_ = 0;
  std::shared_ptr<engine::NodeTemplate> copyOf_;
};
