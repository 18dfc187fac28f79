#include "ui/scroll_rect_table.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "ui/node_copy.h"
#include "util/log_utils.h"

using engine::Vec2;
using engine::Vec3;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;

namespace {
// The content is this many viewports long and is kept around the middle of
// that span, between kBandLow and kBandHigh viewports from its leading edge.
constexpr float kContentSpan = 21, kBandMiddle = 10, kBandLow = 5, kBandHigh = 15;
}  // namespace

RectTransform* ScrollRectTable::Content() const { return engine::ui::EnsureRectTransform(node()); }

Vec2 ScrollRectTable::ViewSize() const {
  RectTransform* parent = Content()->parentRect();
  return parent ? parent->size() : Vec2{};
}

float ScrollRectTable::Step() const {
  RectTransform* item = m_Item ? m_Item->GetComponent<RectTransform>() : nullptr;
  if (!item) return 0;
  return m_Axis == Axis::Vertical ? item->size().y + m_Spacing.y : item->size().x + m_Spacing.x;
}

float ScrollRectTable::Scroll() const {
  const Vec2 p = Content()->anchoredPosition();
  return m_Axis == Axis::Vertical ? p.y : -p.x;
}

void ScrollRectTable::SetScroll(float s) {
  RectTransform* c = Content();
  const Vec2 p = c->anchoredPosition();
  c->SetAnchoredPosition(m_Axis == Axis::Vertical ? Vec2{p.x, s} : Vec2{-s, p.y});
}

float ScrollRectTable::MaxScroll() const {
  const Vec2 view = ViewSize();
  const int lines = (count_ + m_Unit - 1) / m_Unit;
  const float length = static_cast<float>(lines) * Step() - (m_Axis == Axis::Vertical ? m_Spacing.y : m_Spacing.x);
  return std::max(0.0f, length - (m_Axis == Axis::Vertical ? view.y : view.x));
}

void ScrollRectTable::Refresh() {
  m_Unit = std::max(m_Unit, 1);
  maxIndex_ = count_ > 0 ? m_Unit * ((count_ - 1) / m_Unit) : 0;
  index = std::clamp(m_Unit * (index / m_Unit), 0, maxIndex_);
  m_Elastic = std::clamp(m_Elastic, 0.0f, 0.5f);
  RectTransform* c = Content();
  c->anchorMin = c->anchorMax = c->pivot = Vec2{0, 1};
  const Vec2 view = ViewSize();
  c->sizeDelta = view * kContentSpan;
  if (ScrollRect* sr = View()) {
    // The table keeps its own ends; the scroll view only carries drags and inertia.
    sr->movementType = ScrollRect::MovementType::Unrestricted;
    sr->StopMovement();
  }
  if (m_Item && !copyOf_) copyOf_ = SnapshotTemplate(*m_Item.Get());
  const float along = m_Axis == Axis::Vertical ? view.y : view.x;
  base_ = kBandMiddle * along;
  Clear();
  SetScroll(base_);
  lastScroll_ = Scroll();
  renderFlag_ = true;
  Render();
}

void ScrollRectTable::SetData(int count) {
  Clear();
  count_ = std::max(count, 0);
  Refresh();
}

void ScrollRectTable::SetIndex(float t) {
  t = std::clamp(t, 0.0f, static_cast<float>(maxIndex_ + m_Unit) - EPSILON);
  Clear();
  SetScroll(base_ + std::min(t / static_cast<float>(m_Unit) * Step(), MaxScroll()));
  Stop(false);
  Render();
}

void ScrollRectTable::Stop(bool) {
  if (ScrollRect* sr = View()) sr->StopMovement();
}

void ScrollRectTable::OnDestroy() {
  onRender = onRelease = nullptr;
  onDragFront = onDragBack = onEndDragFront = onEndDragBack = nullptr;
}

void ScrollRectTable::Place(RectTransform* copy, int item) const {
  RectTransform* tmpl = m_Item->GetComponent<RectTransform>();
  const Vec2 size = tmpl->size();
  const int line = item / m_Unit, column = item % m_Unit;
  const float along = base_ + static_cast<float>(line) * Step();
  copy->SetAnchoredPosition(m_Axis == Axis::Vertical
                                ? Vec2{static_cast<float>(column) * (size.x + m_Spacing.x), -along}
                                : Vec2{along, -static_cast<float>(column) * (size.y + m_Spacing.y)});
}

void ScrollRectTable::Push(RectTransform* copy) {
  ++aliveCount_;
  copy->node()->SetLocalPosition(FARAWAY);
  pool_.emplace_back(copy);
}

RectTransform* ScrollRectTable::Pop() {
  while (!pool_.empty()) {
    RectTransform* copy = pool_.back().Get();
    pool_.pop_back();
    if (!copy) continue;  // destroyed by its owner: forget it
    if (aliveCount_ > 0) {
      --aliveCount_;
    } else {
      copy->node()->SetActive(true);
    }
    return copy;
  }
  if (!copyOf_ || copies_ >= maxRenderNumber) return nullptr;
  engine::Node* n = engine::Instantiate(*copyOf_, node());
  if (!n) return nullptr;
  n->SetActive(true);
  n->SetLocalScale({1, 1, 1});
  n->SetLocalRotation({});
  RectTransform* rt = engine::ui::EnsureRectTransform(n);
  rt->anchorMin = rt->anchorMax = rt->pivot = Vec2{0, 1};
  ++copies_;
  return rt;
}

void ScrollRectTable::Clear() {
  for (auto& [item, handle] : renders_)
    if (RectTransform* copy = handle.Get()) {
      if (onRelease) onRelease(item, copy);
      Push(copy);
    }
  renders_.clear();
}

void ScrollRectTable::Render() {
  const float step = Step();
  if (step <= 0 || count_ == 0) {
    startIndex = endIndex = 0;
    bFited = count_ == 0;
    return;
  }
  const Vec2 view = ViewSize();
  const float along = m_Axis == Axis::Vertical ? view.y : view.x;
  const float from = Scroll() - base_;  // list distance at the leading edge
  const int lines = (count_ + m_Unit - 1) / m_Unit;
  const int first = std::clamp(static_cast<int>(std::floor(from / step)), 0, lines - 1);
  const int last = std::clamp(static_cast<int>(std::floor((from + along) / step)), 0, lines - 1);
  // Release what left the range first, so that its copies serve the new lines.
  for (auto it = renders_.begin(); it != renders_.end();) {
    const int line = it->first / m_Unit;
    if (line >= first && line <= last) {
      ++it;
      continue;
    }
    if (RectTransform* copy = it->second.Get()) {
      if (onRelease) onRelease(it->first, copy);
      Push(copy);
    }
    it = renders_.erase(it);
  }
  for (int line = first; line <= last; ++line)
    for (int item = line * m_Unit; item < std::min((line + 1) * m_Unit, count_); ++item) {
      if (renders_.contains(item)) continue;
      RectTransform* copy = Pop();
      if (!copy) break;
      Place(copy, item);
      renders_[item] = copy;
      if (onRender) onRender(item, copy);
    }
  index = first * m_Unit;
  auto fraction = [&](float distance) { return std::clamp(distance / step, 0.0f, 1.0f - EPSILON); };
  startIndex = static_cast<float>(first * m_Unit) + fraction(from - static_cast<float>(first) * step) * m_Unit;
  endIndex = static_cast<float>(last * m_Unit) + fraction(from + along - static_cast<float>(last) * step) * m_Unit;
  bFited = MaxScroll() <= 0;
  lastScroll_ = Scroll();
  if (!dragging) Resize();
}

void ScrollRectTable::Resize() {
  const Vec2 view = ViewSize();
  const float along = m_Axis == Axis::Vertical ? view.y : view.x;
  const float s = Scroll();
  if (s >= kBandLow * along && s <= kBandHigh * along) return;
  const float shift = kBandMiddle * along - s;
  SetScroll(s + shift);
  base_ += shift;
  lastScroll_ += shift;
  for (auto& [item, handle] : renders_)
    if (RectTransform* copy = handle.Get()) Place(copy, item);
}

void ScrollRectTable::Clamp(float dt) {
  const Vec2 view = ViewSize();
  const float along = m_Axis == Axis::Vertical ? view.y : view.x;
  const float s = Scroll(), front = base_, back = base_ + MaxScroll();
  const float limit = m_Elastic * along;
  if (bFited && m_Fixed) {
    if (s != front) SetScroll(front);
    return;
  }
  pulledFront_ = s < front - EPSILON;
  pulledBack_ = s > back + EPSILON;
  if (dragging) {
    // Held within the elastic limit; the first pull past it in a drag is reported.
    if (s < front - limit) {
      SetScroll(front - limit);
      if (!firedFront_ && onDragFront) onDragFront();
      firedFront_ = true;
    } else if (s > back + limit) {
      SetScroll(back + limit);
      if (!firedBack_ && onDragBack) onDragBack();
      firedBack_ = true;
    }
    return;
  }
  if (pulledFront_ || pulledBack_) {
    // Released past an end: stop the inertia and spring back within ~0.2 s.
    Stop(false);
    const float target = pulledFront_ ? front : back;
    const float t = std::clamp(dt * 12, 0.0f, 1.0f);
    SetScroll(std::fabs(target - s) < 0.5f ? target : s + (target - s) * t);
  }
}

void ScrollRectTable::LateUpdate() {
  const ScrollRect* sr = View();
  const bool held = sr && sr->dragging();
  if (held && !dragging) BeginDrag();
  if (!held && dragging) EndDrag();
  const engine::Player* p = engine::Player::Current();
  Clamp(p ? p->time().unscaledDeltaTime : 0);
  if (std::fabs(Scroll() - lastScroll_) > 1 || renderFlag_) {
    renderFlag_ = false;
    Render();
    return;
  }
  // Parked copies still active are the top of the pool; a quiet frame
  // deactivates them.
  for (int k = 0; k < aliveCount_ && k < static_cast<int>(pool_.size()); ++k)
    if (RectTransform* copy = pool_[pool_.size() - 1 - static_cast<size_t>(k)].Get()) copy->node()->SetActive(false);
  aliveCount_ = 0;
}

ScrollRect* ScrollRectTable::View() const {
  return node()->parent() ? node()->parent()->GetComponent<ScrollRect>() : nullptr;
}

void ScrollRectTable::BeginDrag() {
  dragging = true;
  firedFront_ = firedBack_ = false;
}

void ScrollRectTable::EndDrag() {
  dragging = false;
  renderFlag_ = true;
  if (firedFront_ && onEndDragFront) onEndDragFront();
  if (firedBack_ && onEndDragBack) onEndDragBack();
  if (bFited) Stop(false);
  Resize();
}
