#pragma once
// ScrollList: the long list and grid the game scripts use for bags, mail and
// rankings. It sits on a ScrollRect, lays out any number of equally sized
// items in lines of up to `maxPerLine`, and keeps only the copies that fill
// the viewport plus one line. Copies are made from one template, are named
// after the data index they show, and are refilled by `onItemRender` only
// when they take a new index, so scrolling costs a few renders per line.
//
// Positions are in the content's space: x to the right, y upward, the origin
// at the content's top-left corner; the content and the copies are anchored
// and pivoted at their top-left corner.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class Node;
class NodeTemplate;
}  // namespace engine
namespace engine::ui {
class RectTransform;
class ScrollRect;
}  // namespace engine::ui

class ScrollList : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "ScrollList"; }
  enum class Arrangement { Horizontal = 0, Vertical = 1 };
  enum class HorizontalAlign { Left = 0, Middle = 1, Right = 2 };
  enum class VerticalAlign { Top = 0, Middle = 1, Bottom = 2 };
  using OnItemRender = engine::Delegate<void(int, engine::Node*)>;
  using ItemCreated = engine::Delegate<void(engine::ui::RectTransform*)>;

  OnItemRender onItemRender;
  ItemCreated OnItemCreate;
  Arrangement arrangement = Arrangement::Vertical;
  float rowSpace = 0;
  float columuSpace = 0;
  HorizontalAlign horizontalAlign = HorizontalAlign::Left;
  VerticalAlign verticalAlign = VerticalAlign::Top;
  float marginTop = 0, marginBottom = 0, marginLeft = 0, marginRight = 0;
  engine::Handle<engine::Node> item;
  engine::Handle<engine::ui::ScrollRect> scrollRect;
  engine::Vec2 viewPort;
  engine::Handle<engine::ui::RectTransform> content;
  engine::Vec2 itemSize;
  std::vector<engine::Handle<engine::Node>> items;
  std::map<int, int> contains;
  std::vector<int> outOfContains;
  int childCount = 0;
  int scrollLineIndex = 0;
  int totalCount = 0;
  engine::Vec2 startPos;
  int startIndex = 0, endIndex = 0;
  int maxPerLine = 0;
  bool _inited = false;
  // Upper bound on live copies (tiny items on a big viewport would otherwise
  // make thousands); a rebuild that needs more logs and keeps this many.
  int maxCopies = 1024;

  void Awake() override { Init(); }
  void OnDestroy() override;

  void Init();
  void SetItem(engine::Node* tmpl);
  void SetViewPort(engine::Vec2 size);
  void SetMaxPerLine(int n);
  void SetArrangement(int v) { arrangement = static_cast<Arrangement>(v); }
  void SetHorizontal(int v) { horizontalAlign = static_cast<HorizontalAlign>(v); }
  void SetVerticle(int v) { verticalAlign = static_cast<VerticalAlign>(v); }
  void ReBuild();
  void SetChildCount(int count, bool render = false);
  void AddChild(int index);
  void RemoveChild(int index);
  void BackTop();
  void BackBottom();
  void RefreshViewItem() { Layout(scrollLineIndex, true); }

  int MaxPerLine() const { return maxPerLine; }
  engine::Node* Child() const { return item.Get(); }
  int ChildCount() const { return childCount; }
  engine::Vec2 ViewPort() const { return viewPort; }
  bool HScrollingNeeded() const;
  bool VScrollingNeeded() const;

  // The scroll view's value-changed notice.
  void OnValueChanged(engine::Vec2 normalized);
  int GetCurLineIndex() const;

 private:
  int PerLine() const { return maxPerLine > 0 ? maxPerLine : 1; }
  engine::Vec2 ItemPosition(int index) const;
  void Place(engine::Node* copy, int index) const;
  engine::Node* MakeCopy(int index);
  void Layout(int line, bool render);
  void Render(int index, engine::Node* copy);
  engine::Vec2 ContentSize() const;

  std::shared_ptr<engine::NodeTemplate> copyOf_;  // the template, saved once per SetItem
  bool hooked_ = false;
};
