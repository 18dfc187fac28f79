#include "ui/chat_view.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "ui/node_copy.h"

using engine::Node;
using engine::Vec2;
using engine::ui::RectTransform;
using engine::ui::Text;

engine::ui::ScrollRect* ChatView::View() const { return node()->GetComponent<engine::ui::ScrollRect>(); }

Text* ChatView::LabelOf(Node* copy) const {
  if (Node* label = copy->FindChild("Label"))
    if (Text* t = label->GetComponent<Text>()) return t;
  return copy->GetComponent<Text>();
}

Node* ChatView::Take() {
  while (!pool_.empty()) {
    Node* n = pool_.back().Get();
    pool_.pop_back();
    if (n) return n;
  }
  engine::ui::ScrollRect* sr = View();
  if (!item || !sr || !sr->content) return nullptr;
  if (!copyOf_) copyOf_ = SnapshotTemplate(*item.Get());
  Node* n = copyOf_ ? engine::Instantiate(*copyOf_, sr->content->node()) : nullptr;
  if (!n) return nullptr;
  RectTransform* rt = engine::ui::EnsureRectTransform(n);
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  rt->pivot = {0, 1};
  ++made_;
  return n;
}

float ChatView::Measure(const std::string& text) {
  if (!measure_) {
    Node* n = Take();
    if (!n) return 0;
    --made_;  // the measuring copy is never shown
    n->SetName("Measure");
    measure_ = n;
  }
  Node* m = measure_.Get();
  m->SetActive(true);
  RectTransform* rt = m->GetComponent<RectTransform>();
  rt->sizeDelta = {0, 1000};
  m->GetComponent<RectTransform>()->Sync();
  Text* t = LabelOf(m);
  float h = 0;
  if (t) {
    t->text = text;
    if (RectTransform* lr = t->node()->GetComponent<RectTransform>()) lr->Sync();
    h = t->preferredHeight();
  }
  m->SetActive(false);
  return std::max(h, 0.0f) + padding;
}

bool ChatView::AtNewest() const {
  engine::ui::ScrollRect* sr = View();
  if (!sr || !sr->content) return true;
  const float viewH = sr->viewRect() ? sr->viewRect()->size().y : 0;
  return sr->content->anchoredPosition().y >= total_ - viewH - 1;
}

void ChatView::ScrollToNewest() {
  engine::ui::ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  const float viewH = sr->viewRect() ? sr->viewRect()->size().y : 0;
  sr->StopMovement();
  sr->content->SetAnchoredPosition({0, std::max(0.0f, total_ - viewH)});
  Layout();
}

void ChatView::AddMessage(const std::string& text) {
  engine::ui::ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  const bool follow = AtNewest();
  const float h = Measure(text);
  messages_.push_back(text);
  tops_.push_back(total_);
  heights_.push_back(h);
  total_ += h + spacing;
  if (maxMessages > 0 && static_cast<int>(messages_.size()) > maxMessages) {
    // Drop the oldest: everything moves up by its height, and so does the view.
    const float gone = heights_.front() + spacing;
    messages_.erase(messages_.begin());
    heights_.erase(heights_.begin());
    tops_.erase(tops_.begin());
    for (float& t : tops_) t -= gone;
    total_ -= gone;
    ++first_;
    ReleaseShown();  // their places moved
    Vec2 p = sr->content->anchoredPosition();
    sr->content->SetAnchoredPosition({p.x, std::max(0.0f, p.y - gone)});
  }
  RectTransform* c = sr->content.Get();
  c->anchorMin = {0, 1};
  c->anchorMax = {1, 1};
  c->pivot = {0, 1};
  c->sizeDelta = {0, total_};
  if (follow) ScrollToNewest();
  else Layout();
}

void ChatView::ReleaseShown() {
  for (auto& [index, copy] : shown_)
    if (Node* n = copy.Get()) {
      n->SetActive(false);
      pool_.push_back(copy);
    }
  shown_.clear();
}

void ChatView::Clear() {
  ReleaseShown();
  messages_.clear();
  tops_.clear();
  heights_.clear();
  total_ = 0;
  ScrollToNewest();
}

void ChatView::Layout() {
  engine::ui::ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  const float from = sr->content->anchoredPosition().y;
  const float to = from + (sr->viewRect() ? sr->viewRect()->size().y : 0);
  laidOutAt_ = from;
  // Messages overlapping [from, to): tops_ is sorted.
  const int count = static_cast<int>(messages_.size());
  int lo = static_cast<int>(std::upper_bound(tops_.begin(), tops_.end(), from) - tops_.begin()) - 1;
  lo = std::max(lo, 0);
  int hi = static_cast<int>(std::lower_bound(tops_.begin(), tops_.end(), to) - tops_.begin());
  hi = std::min(hi, count);
  for (auto it = shown_.begin(); it != shown_.end();) {
    const int local = it->first - first_;
    if (local >= lo && local < hi) {
      ++it;
      continue;
    }
    if (Node* n = it->second.Get()) {
      n->SetActive(false);
      pool_.push_back(it->second);
    }
    it = shown_.erase(it);
  }
  for (int i = lo; i < hi; ++i) {
    if (shown_.contains(i + first_)) continue;
    Node* n = Take();
    if (!n) return;
    n->SetActive(true);
    n->SetName(std::to_string(i + first_));
    RectTransform* rt = n->GetComponent<RectTransform>();
    rt->sizeDelta = {0, heights_[static_cast<size_t>(i)]};
    rt->SetAnchoredPosition({0, -tops_[static_cast<size_t>(i)]});
    if (Text* t = LabelOf(n)) t->text = messages_[static_cast<size_t>(i)];
    shown_[i + first_] = n;
  }
}

void ChatView::LateUpdate() {
  engine::ui::ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  if (std::fabs(sr->content->anchoredPosition().y - laidOutAt_) > 0.5f) Layout();
}
