/*
 * Shows a long list or grid through a small pool of item copies that are moved and renamed as the
 * content scrolls. ReBuild derives the number of pooled lines and the first item's position, and
 * SetChildCount makes the copies and sizes the content. Scrolling arrives in OnValueChanged, which
 * calls Layout only when the first visible line changes. Layout finds out from each copy's name
 * which data index it shows, so code outside must not rename the copies.
 */
#include "ui/scroll_list.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "ui/node_copy.h"
#include "util/log_utils.h"

using engine::Node;
using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;

namespace {

constexpr Vec2 kTopLeft{0, 1};

// With anchors and pivot in one corner, anchoredPosition is simply the offset from the parent's
// top-left corner and does not depend on the parent's size.
void PinTopLeft(RectTransform* rt) {
  rt->anchorMin = kTopLeft;
  rt->anchorMax = kTopLeft;
  rt->pivot = kTopLeft;
}

// The data index a copy shows, read back from its name; -1 when the name is
// not a number (a child the scripts put into the content themselves).
int IndexFromName(const Node* copy) {
  const std::string& name = copy->name();
  int value = -1;
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  // Both checks matter: from_chars reads "12abc" as 12 without an error, and only the end pointer
  // shows that characters were left over.
  return error == std::errc() && end == name.data() + name.size() ? value : -1;
}

// Rounds up for a positive b: 10 items at 3 per line give (10 + 2) / 3 = 4 lines, and 0 items give
// 0.
int CeilDiv(int a, int b) { return (a + b - 1) / b; }

}  // namespace

void ScrollList::OnDestroy() {
  // The listener is bound to `this`, so it has to come off the scroll view before the component is
  // gone.
  if (ScrollRect* sr = scrollRect.Get(); sr && hooked_)
    sr->onValueChanged.Remove(engine::Delegate<void(Vec2)>::Bind<&ScrollList::OnValueChanged>(this));
  onItemRender = nullptr;
  OnItemCreate = nullptr;
}

void ScrollList::Init() {
  // The flag is set only on success, so a list without content tries again, and logs again, at the
  // next rebuild.
  if (_inited) return;
  if (maxPerLine == 0) maxPerLine = 1;
  ScrollRect* sr = node()->GetComponent<ScrollRect>();
  scrollRect = sr;
  content = sr ? sr->content.Get() : nullptr;
  RectTransform* c = content.Get();
  if (!c) {
    LogUtils::LogError("ScrollRect {0} Has No Content, Please Check And Retry.", node()->name());
    return;
  }
  viewPort = engine::ui::EnsureRectTransform(node())->size();
  PinTopLeft(c);
  _inited = true;
}

void ScrollList::SetItem(Node* tmpl) {
  if (!tmpl) return;
  item = tmpl;
  RectTransform* rt = engine::ui::EnsureRectTransform(tmpl);
  rt->pivot = kTopLeft;
  itemSize = rt->size();
  copyOf_ = SnapshotTemplate(*tmpl);
  ReBuild();
}

void ScrollList::SetViewPort(Vec2 size) {
  if (size == viewPort) return;
  viewPort = size;
  ReBuild();
}

void ScrollList::SetMaxPerLine(int n) {
  maxPerLine = n;
  ReBuild();
}

void ScrollList::ReBuild() {
  Init();
  ScrollRect* sr = scrollRect.Get();
  RectTransform* c = content.Get();
  if (!sr || !c || !item) return;
  if (itemSize.x <= 0 || itemSize.y <= 0) {
    LogUtils::LogError("ScrollList {0}: the item template {1} has no size ({2} x {3}); nothing is laid out",
                       node()->name(), item->name(), itemSize.x, itemSize.y);
    // With totalCount at 0, SetChildCount records the count and returns before making copies or
    // sizing the content.
    totalCount = 0;
    return;
  }
  // Only the handles are dropped. The nodes stay in the content, hidden, and MakeCopy takes them
  // up again by child position.
  items.clear();
  for (size_t i = 0; i < c->node()->childCount(); ++i) c->node()->GetChild(i)->SetActive(false);

  const Vec2 view = engine::ui::EnsureRectTransform(node())->size();
  const float W = view.x, H = view.y;
  const int n = PerLine();
  // Extent of a full line across the scroll direction, with gaps only between items: 3 items of
  // 100 with a spacing of 10 take 320. The alignments below place this block in the view.
  const float across = arrangement == Arrangement::Horizontal ? itemSize.y * n + rowSpace * (n - 1)
                                                              : itemSize.x * n + columuSpace * (n - 1);
  if (arrangement == Arrangement::Horizontal) {
    // One line more than fills the view, since a partly scrolled view can show a cut line at both
    // ends: a width of 500 with items of 120 gives 5 + 1 = 6.
    totalCount = static_cast<int>(std::ceil(W / itemSize.x)) + 1;
    startPos.x = marginLeft;
    switch (verticalAlign) {
      case VerticalAlign::Top: startPos.y = -marginTop; break;
      case VerticalAlign::Middle: startPos.y = -(H / 2 - across / 2); break;
      case VerticalAlign::Bottom: startPos.y = -(H - marginBottom - across); break;
    }
  } else {
    totalCount = static_cast<int>(std::ceil(H / itemSize.y)) + 1;
    startPos.y = -marginTop;
    switch (horizontalAlign) {
      case HorizontalAlign::Left: startPos.x = marginLeft; break;
      case HorizontalAlign::Middle: startPos.x = W / 2 - across / 2; break;
      case HorizontalAlign::Right: startPos.x = W - marginRight - across; break;
    }
  }
  if (totalCount * n > maxCopies) {
    LogUtils::LogError("ScrollList {0}: {1} lines of {2} would need {3} copies; keeping {4} (maxCopies)",
                       node()->name(), totalCount, n, totalCount * n, maxCopies);
    // Whole lines are kept, and at least one even if it alone exceeds the limit: 1024 copies at 5
    // per line allow 204 lines.
    totalCount = std::max(1, maxCopies / n);
  }
  SetChildCount(childCount);
  BackTop();
  // Only this list's own listener is replaced: other listeners on the same
  // scroll view (scroll bars, the scripts' own) keep theirs.
  auto self = engine::Delegate<void(Vec2)>::Bind<&ScrollList::OnValueChanged>(this);
  sr->onValueChanged.Remove(self);
  sr->onValueChanged.Add(self);
  hooked_ = true;
}

Vec2 ScrollList::ContentSize() const {
  const int n = PerLine();
  const int lines = CeilDiv(childCount, n);
  if (arrangement == Arrangement::Vertical)
    return {std::max(marginLeft + marginRight + itemSize.x * n + columuSpace * (n - 1), viewPort.x),
            marginTop + marginBottom + itemSize.y * lines + rowSpace * (lines - 1)};
  return {marginLeft + marginRight + itemSize.x * lines + columuSpace * (lines - 1),
          std::max(viewPort.y, marginTop + marginBottom + itemSize.y * n + rowSpace * (n - 1))};
}

void ScrollList::SetChildCount(int count, bool) {
  childCount = std::max(count, 0);
  if (totalCount < 1) return;
  // The pool only grows here. After the count shrinks, surplus copies stay in `items` and Layout
  // hides them.
  const int limit = std::min(childCount, PerLine() * totalCount);
  for (int i = static_cast<int>(items.size()); i < limit; ++i) {
    Node* copy = MakeCopy(i);
    if (!copy) break;
    PinTopLeft(engine::ui::EnsureRectTransform(copy));
    Place(copy, i);
  }
  RectTransform* c = content.Get();
  if (!c) return;
  const Vec2 size = ContentSize();
  c->sizeDelta = size;
  Vec2 p = c->anchoredPosition();
  if (arrangement == Arrangement::Vertical) {
    // Pulls the view back when the content has become shorter than the scrolled distance: 600 of
    // content in a view of 400 allows y up to 200. Horizontal scrolling moves x below zero, so its
    // test is mirrored.
    if (size.y > viewPort.y && p.y > size.y - viewPort.y) c->SetAnchoredPosition({p.x, size.y - viewPort.y});
  } else {
    if (size.x > viewPort.x && p.x < viewPort.x - size.x) c->SetAnchoredPosition({viewPort.x - size.x, p.y});
  }
  // Kept copies are rendered as well, because the data behind an index may have changed together
  // with the count.
  Layout(GetCurLineIndex(), true);
}

// Existing children are reused by position before anything is instantiated, so OnItemCreate runs
// just for new nodes. The handle is appended, so `index` must equal the current size of `items`.
Node* ScrollList::MakeCopy(int index) {
  RectTransform* c = content.Get();
  Node* parent = c->node();
  Node* copy = nullptr;
  if (static_cast<int>(parent->childCount()) > index) {
    copy = parent->GetChild(static_cast<size_t>(index));
  } else {
    if (!copyOf_) return nullptr;
    copy = engine::Instantiate(*copyOf_, parent);
    if (!copy) return nullptr;
    copy->SetLocalRotation({});
    copy->SetLocalScale({1, 1, 1});
    if (OnItemCreate) OnItemCreate(engine::ui::EnsureRectTransform(copy));
  }
  copy->SetName(std::to_string(index));
  items.emplace_back(copy);
  return copy;
}

Vec2 ScrollList::ItemPosition(int index) const {
  const int n = PerLine();
  const int r = index / n, col = index - r * n;
  const float stepX = itemSize.x + columuSpace, stepY = itemSize.y + rowSpace;
  Vec2 offset = arrangement == Arrangement::Vertical ? Vec2{col * stepX, -r * stepY} : Vec2{r * stepX, -col * stepY};
  return startPos + offset;
}

void ScrollList::Place(Node* copy, int index) const {
  engine::ui::EnsureRectTransform(copy)->SetAnchoredPosition(ItemPosition(index));
}

int ScrollList::GetCurLineIndex() const {
  RectTransform* c = content.Get();
  if (!c) return 0;
  const Vec2 p = c->anchoredPosition();
  float v = 0, step = 0;
  if (arrangement == Arrangement::Vertical) {
    v = p.y > -0.1f ? p.y : -0.1f - marginTop;
    step = rowSpace + itemSize.y;
  } else {
    v = p.x < 0.1f ? p.x : 0.1f - marginLeft;
    step = columuSpace + itemSize.x;
  }
  return step > 0 ? static_cast<int>(std::floor(std::fabs(v) / step)) : 0;
}

void ScrollList::Render(int index, Node* copy) {
  if (onItemRender) onItemRender(index, copy);
}

void ScrollList::Layout(int line, bool render) {
  // BackBottom passes a negative line when the list is much shorter than the pool, such as 2 + 1 -
  // 6 = -3; the current layout then stands.
  if (line < 0) return;
  const int n = PerLine();
  startIndex = n * line;
  endIndex = std::min((totalCount + line) * n, childCount);
  contains.clear();
  outOfContains.clear();
  for (int s = 0; s < static_cast<int>(items.size()); ++s) {
    Node* copy = items[static_cast<size_t>(s)].Get();
    if (!copy) continue;  // destroyed by the scripts: the slot stays empty
    const int d = IndexFromName(copy);
    // If two copies carry the same index, the first keeps it and the second becomes free for
    // reuse.
    if (d >= startIndex && d < endIndex && !contains.contains(d)) {
      copy->SetActive(true);
      contains[d] = s;
    } else {
      outOfContains.push_back(s);
      copy->SetActive(false);
    }
  }
  size_t nextFree = 0;
  for (int i = startIndex; i < endIndex; ++i) {
    if (auto found = contains.find(i); found != contains.end()) {
      // Scrolling passes `render` as false, so copies that keep their index are left alone; a copy
      // that takes a new index below is rendered regardless.
      if (render) Render(i, items[static_cast<size_t>(found->second)].Get());
      continue;
    }
    if (nextFree >= outOfContains.size()) break;
    Node* copy = items[static_cast<size_t>(outOfContains[nextFree++])].Get();
    copy->SetActive(true);
    Place(copy, i);
    // The next Layout finds the copy by this name, so it has to change together with the position.
    copy->SetName(std::to_string(i));
    Render(i, copy);
  }
  outOfContains.erase(outOfContains.begin(), outOfContains.begin() + static_cast<std::ptrdiff_t>(nextFree));
  scrollLineIndex = line;
}

void ScrollList::OnValueChanged(Vec2) {
  const int line = GetCurLineIndex();
  if (line == scrollLineIndex) return;
  Layout(line, false);
}

void ScrollList::BackTop() {
  if (RectTransform* c = content.Get()) c->SetAnchoredPosition({0, 0});
  Layout(0, true);
}

void ScrollList::BackBottom() {
  RectTransform* c = content.Get();
  if (!c) return;
  const Vec2 size = ContentSize();
  c->SetAnchoredPosition(arrangement == Arrangement::Vertical ? Vec2{0, size.y - viewPort.y}
                                                              : Vec2{viewPort.x - size.x, 0});
  // Chooses the first line so that the pool reaches the end: 20 lines with 6 pooled start at 20 +
  // 1 - 6 = 15, and the last line, 19, is covered.
  Layout(CeilDiv(childCount, PerLine()) + 1 - totalCount, true);
}

void ScrollList::AddChild(int index) {
  if (index < 0) return;
  startIndex = PerLine() * scrollLineIndex;
  endIndex = (totalCount + scrollLineIndex) * PerLine();
  SetChildCount(childCount + 1);
}

void ScrollList::RemoveChild(int index) {
  if (index < 0 || index >= childCount) return;
  startIndex = PerLine() * scrollLineIndex;
  endIndex = (totalCount + scrollLineIndex) * PerLine();
  // Only the count changes here and all visible items are rendered at once, so the caller must
  // have updated its own data beforehand.
  SetChildCount(childCount - 1);
}

bool ScrollList::HScrollingNeeded() const {
  RectTransform* c = content.Get();
  // The small tolerance keeps float rounding from reporting a content that just fits as
  // scrollable.
  return c && c->size().x > viewPort.x + 0.01f;
}

bool ScrollList::VScrollingNeeded() const {
  RectTransform* c = content.Get();
  return c && c->size().y > viewPort.y + 0.01f;
}
