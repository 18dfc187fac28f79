/*
 * Shows a long list of items of differing heights with copies for just the items in view. data_
 * and tops_ run in parallel, and shown_ maps an item's index to its copy. Each edit updates these,
 * resizes the content, corrects the scroll position and ends in Layout, which returns copies that
 * left the view to a pool and takes others for items that came in. Scrolling leads to Layout too,
 * through the scroll view's notice or the check in LateUpdate.
 */
#include "ui/list_view.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "ui/node_copy.h"
#include "util/log_utils.h"

using engine::Node;
using engine::Vec2;
using engine::ui::RectTransform;
using engine::ui::ScrollRect;
using engine::ui::Text;

namespace {

// Anchored along the top edge, as wide as the parent, grown downward.
void PinToTopEdge(RectTransform* rt) {
  rt->anchorMin = {0, 1};
  rt->anchorMax = {1, 1};
  // With the pivot on the top edge, a y of 0 is the parent's top and lower positions are negative;
  // a sizeDelta.x of 0 means the parent's full width.
  rt->pivot = {0, 1};
}

// The finite test also rejects NaN and infinity, which would spoil every top computed after them.
bool ValidHeight(float h) { return std::isfinite(h) && h > 0; }

}  // namespace

// The child named "Label" wins, so a template with several texts can say which one carries the
// item's text; then comes a Text on the copy itself, then one further down.
Text* FindItemLabel(Node& copy) {
  if (Node* label = copy.FindChild("Label"))
    if (Text* t = label->GetComponent<Text>()) return t;
  if (Text* t = copy.GetComponent<Text>()) return t;
  return copy.GetComponentInChildren<Text>(true);
}

Text* ListViewItem::FindLabel() const { return FindItemLabel(*node()); }

void ListViewItem::OnPointerEnter(engine::ui::PointerEventData&) {
  if (ListView* list = owner_.Get()) list->ItemEntered(*this);
}

void ListViewItem::OnPointerExit(engine::ui::PointerEventData&) {
  if (ListView* list = owner_.Get()) list->ItemExited(*this);
}

void ListViewItem::OnPointerClick(engine::ui::PointerEventData&) {
  // A copy waiting in the pool has index -1 and stands for no item.
  if (ListView* list = owner_.Get(); list && index_ >= 0) list->Select(index_);
}

ScrollRect* ListView::View() const { return node()->GetComponent<ScrollRect>(); }

float ListView::ViewHeight() const {
  ScrollRect* sr = View();
  RectTransform* view = sr ? sr->viewRect() : nullptr;
  return view ? view->size().y : 0;
}

// The content is pinned to the view's top, so its y is 0 at the start of the list and grows as the
// reader scrolls down.
float ListView::ScrollPosition() const {
  ScrollRect* sr = View();
  return sr && sr->content ? sr->content->anchoredPosition().y : 0;
}

std::shared_ptr<ListViewData> ListView::DataAt(int index) const {
  return index >= 0 && index < Count() ? data_[static_cast<size_t>(index)] : nullptr;
}

// An index outside the list gives the end of the content.
float ListView::ItemTop(int index) const {
  return index >= 0 && index < Count() ? tops_[static_cast<size_t>(index)] : total_;
}

ListViewItem* ListView::ShownItem(int index) const {
  auto it = shown_.find(index);
  return it == shown_.end() ? nullptr : it->second.Get();
}

bool ListView::Acceptable(const ListViewData* data, const char* operation) const {
  if (!data) {
    LogUtils::LogError("ListView {0}: {1} without data; nothing is added", node()->name(), operation);
    return false;
  }
  if (!ValidHeight(data->Height)) {
    LogUtils::LogError("ListView {0}: {1} of an item {2} pixels high; an item's height must be a positive number",
                       node()->name(), operation, data->Height);
    return false;
  }
  if (Count() >= maxItems) {
    LogUtils::LogError("ListView {0}: {1} past maxItems ({2}); the item is not added", node()->name(), operation,
                       maxItems);
    return false;
  }
  return true;
}

float ListView::HeightAt(int index) const {
  // Scripts hold the data and may change a height after adding it; a bad one
  // counts as a pixel rather than breaking the layout (Refresh logs it).
  const float h = data_[static_cast<size_t>(index)]->Height;
  return ValidHeight(h) ? h : 1.0f;
}

// Recomputes the tops from this index on, relying on those before it being right. Heights 20 and
// 30 with spacing 4 give tops 0 and 24 and a total of 58.
void ListView::Retop(int from) {
  const int n = Count();
  for (int i = std::max(from, 0); i < n; ++i)
    tops_[static_cast<size_t>(i)] =
        i == 0 ? 0 : tops_[static_cast<size_t>(i - 1)] + HeightAt(i - 1) + spacing;
  // Each item is followed by its spacing, the last one too: the end of a
  // list is as far from the view's edge as its items are from each other.
  total_ = n == 0 ? 0 : tops_.back() + HeightAt(n - 1) + spacing;
}

void ListView::SizeContent() {
  ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  RectTransform* c = sr->content.Get();
  PinToTopEdge(c);
  c->sizeDelta = {0, total_};
}

void ListView::SetScroll(float position) {
  ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  // A total of 58 in a view 40 high allows positions 0 to 18; a list shorter than its view stays
  // at 0.
  const float most = std::max(0.0f, total_ - ViewHeight());
  sr->content->SetAnchoredPosition({0, std::clamp(position, 0.0f, most)});
}

int ListView::Add(std::shared_ptr<ListViewData> data) { return Insert(Count(), std::move(data)); }

int ListView::Insert(int index, std::shared_ptr<ListViewData> data) {
  if (index < 0 || index > Count()) {
    LogUtils::LogError("ListView {0}: Insert at {1}, outside 0..{2}; nothing is added", node()->name(), index,
                       Count());
    return -1;
  }
  if (!Acceptable(data.get(), "Insert")) return -1;
  // Read before the list changes, since the correction below is relative to where the reader was.
  const float scroll = ScrollPosition();
  // An item inserted above the top of the view pushes what the reader sees
  // down; the view follows so that it stays in place on screen.
  const bool above = index < Count() && tops_[static_cast<size_t>(index)] < scroll;
  data_.insert(data_.begin() + index, std::move(data));
  tops_.insert(tops_.begin() + index, 0.0f);
  Retop(index);
  // Only the keys shift here. A moved copy keeps its old index_, and Layout recognises it by that
  // mismatch and shows it again in its new place.
  std::map<int, engine::Handle<ListViewItem>> moved;
  for (auto& [i, copy] : shown_) moved.emplace(i >= index ? i + 1 : i, copy);
  shown_.swap(moved);
  if (selected_ >= index) ++selected_;
  SizeContent();
  // The difference of the two tops is the new item's height plus spacing: 30 high with spacing 4
  // moves the view by 34. The next top exists because above implies the item was not appended.
  if (above) SetScroll(scroll + tops_[static_cast<size_t>(index) + 1] - tops_[static_cast<size_t>(index)]);
  Layout();
  return index;
}

bool ListView::Remove(int index) {
  if (index < 0 || index >= Count()) return false;
  const float scroll = ScrollPosition();
  const float top = tops_[static_cast<size_t>(index)];
  // The room the item took, spacing included. With top 0, gap 34 and scroll 20, the reader was
  // inside the item, and the new position is max(0, -14) = 0, the place where it began.
  const float gap = (index + 1 < Count() ? tops_[static_cast<size_t>(index) + 1] : total_) - top;
  // Released while its key still matches, so the copy returns to the pool instead of passing to
  // the next item.
  if (auto it = shown_.find(index); it != shown_.end()) Release(it);
  data_.erase(data_.begin() + index);
  tops_.erase(tops_.begin() + index);
  Retop(index);
  std::map<int, engine::Handle<ListViewItem>> moved;
  for (auto& [i, copy] : shown_) moved.emplace(i > index ? i - 1 : i, copy);
  shown_.swap(moved);
  // Removing the selected item clears the selection without calling onSelect.
  if (selected_ == index) selected_ = -1;
  else if (selected_ > index) --selected_;
  SizeContent();
  // What was below the removed item moves up; the view moves with it when
  // the item was above the reader's position.
  SetScroll(top < scroll ? std::max(top, scroll - gap) : scroll);
  Layout();
  return true;
}

void ListView::Clear() {
  // The copies go to the pool, not away, so refilling the list reuses them.
  ReleaseAll();
  data_.clear();
  tops_.clear();
  total_ = 0;
  selected_ = -1;
  SizeContent();
  if (ScrollRect* sr = View()) sr->StopMovement();
  SetScroll(0);
  Layout();
}

void ListView::Refresh() {
  for (int i = 0; i < Count(); ++i)
    if (!ValidHeight(data_[static_cast<size_t>(i)]->Height)) {
      LogUtils::LogError("ListView {0}: item {1} is now {2} pixels high; it is laid out 1 pixel high",
                         node()->name(), i, data_[static_cast<size_t>(i)]->Height);
      break;  // one line per refresh is enough to find the script at fault
    }
  const float scroll = ScrollPosition();
  Retop(0);
  SizeContent();
  SetScroll(scroll);
  // Layout leaves a copy alone when its index is unchanged, so changed data reaches the copies
  // already in view only through this loop.
  for (auto& [index, copy] : shown_)
    if (ListViewItem* c = copy.Get()) Show(*c, index);
  Layout();
}

void ListView::ScrollToIndex(int index) {
  if (Count() == 0) return;
  if (ScrollRect* sr = View()) sr->StopMovement();
  SetScroll(tops_[static_cast<size_t>(std::clamp(index, 0, Count() - 1))]);
  Layout();
}

void ListView::ScrollToEnd() {
  if (ScrollRect* sr = View()) sr->StopMovement();
  // Passes the full height and relies on SetScroll to clamp it to the last position that fills the
  // view.
  SetScroll(total_);
  Layout();
}

void ListView::Select(int index) {
  if (index < -1 || index >= Count()) return;
  const int old = selected_;
  // Set before recoloring, because Recolor compares each copy with selected_. An index of -1
  // clears the selection and calls no callback; selecting the same item again does call it.
  selected_ = index;
  if (ListViewItem* c = ShownItem(old)) Recolor(*c);
  if (ListViewItem* c = ShownItem(index)) Recolor(*c);
  if (index >= 0 && onSelect) onSelect(index);
}

void ListView::ItemEntered(ListViewItem& copy) {
  if (copy.index_ < 0) return;
  copy.highlighted_ = true;
  Recolor(copy);
}

void ListView::ItemExited(ListViewItem& copy) {
  if (copy.index_ < 0) return;
  copy.highlighted_ = false;
  Recolor(copy);
}

// The highlight outranks the selection, so a selected item under the pointer gets its selected
// look back when the pointer leaves.
void ListView::Recolor(ListViewItem& copy) {
  if (copy.highlighted_) HighlightColoring(copy);
  else if (copy.index_ == selected_) SelectColoring(copy);
  else DefaultColoring(copy);
}

// An override that sets its own content first and then calls this, as ChatView does, lets
// onFillItem have the last word.
void ListView::FillItem(ListViewItem& copy, ListViewData&, int index) {
  if (onFillItem) onFillItem(index, &copy);
}

void ListView::HighlightColoring(ListViewItem&) {}
void ListView::SelectColoring(ListViewItem&) {}
void ListView::DefaultColoring(ListViewItem&) {}

ListViewItem* ListView::AddItemComponent(Node& copy) {
  // A template may bring its own item component, which is then used as it is.
  if (auto* existing = copy.GetComponent<ListViewItem>()) return existing;
  return copy.AddComponent<ListViewItem>();
}

bool ListView::HasTemplate() {
  if (item) return true;
  if (!warnedNoTemplate_)
    LogUtils::LogError("ListView {0}: no item template; items are kept but not shown until one is set",
                       node()->name());
  warnedNoTemplate_ = true;
  return false;
}

void ListView::DropCopiesIfTemplateChanged() {
  // No snapshot means no copies were made from one, so there is nothing to drop.
  if (!copyOf_ || item.ref() == copyOfRef_) return;
  for (auto& [index, copy] : shown_)
    if (ListViewItem* c = copy.Get()) engine::Destroy(c->node());
  for (auto& copy : pool_)
    if (ListViewItem* c = copy.Get()) engine::Destroy(c->node());
  if (Node* spare = spare_.Get()) engine::Destroy(spare);
  shown_.clear();
  pool_.clear();
  spare_ = nullptr;
  copyOf_.reset();
  // The new template starts with the whole maxCopies allowance and may log its own warning.
  made_ = 0;
  warnedCopies_ = false;
}

Node* ListView::NewCopy() {
  ScrollRect* sr = View();
  if (!sr || !sr->content || !HasTemplate()) return nullptr;
  if (!copyOf_) {
    // Taken once per template: later edits to the template node do not reach new copies until item
    // refers to another node.
    copyOf_ = SnapshotTemplate(*item.Get());
    copyOfRef_ = item.ref();
  }
  Node* n = copyOf_ ? engine::Instantiate(*copyOf_, sr->content->node()) : nullptr;
  if (!n) return nullptr;
  n->SetLocalRotation({});
  n->SetLocalScale({1, 1, 1});
  PinToTopEdge(engine::ui::EnsureRectTransform(n));
  return n;
}

ListViewItem* ListView::Take() {
  // A pooled copy may have been destroyed meanwhile; its handle is then empty and is skipped.
  while (!pool_.empty()) {
    ListViewItem* c = pool_.back().Get();
    pool_.pop_back();
    if (c) return c;
  }
  if (made_ >= maxCopies) {
    if (!warnedCopies_)
      LogUtils::LogError("ListView {0}: the view needs more than maxCopies ({1}) copies; the rest are not shown",
                         node()->name(), maxCopies);
    warnedCopies_ = true;
    return nullptr;
  }
  Node* n = NewCopy();
  if (!n) return nullptr;
  ListViewItem* copy = AddItemComponent(*n);
  copy->owner_ = this;
  ++made_;
  return copy;
}

// The hidden copy used for measuring. It is kept between calls and does not count towards
// maxCopies.
Node* ListView::SpareCopy() {
  DropCopiesIfTemplateChanged();
  if (Node* spare = spare_.Get()) return spare;
  Node* n = NewCopy();
  if (!n) return nullptr;
  n->SetName("Measure");
  n->SetActive(false);
  spare_ = n;
  return n;
}

Text* ListView::MeasuredLabel(Node& copy) { return FindItemLabel(copy); }

// Puts the text into the spare copy and asks the label for its height. The copy is as wide as the
// content, so the text wraps as it will when shown. Gives 0 when there is no template or no label.
float ListView::MeasureText(const std::string& text) {
  Node* m = SpareCopy();
  if (!m) return 0;
  m->SetActive(true);
  RectTransform* rt = m->GetComponent<RectTransform>();
  rt->sizeDelta = {0, 1000};  // tall enough that the label is never squeezed
  // The parent's rectangle is brought up to date before the label's, which depends on it.
  rt->Sync();
  float h = 0;
  if (Text* t = MeasuredLabel(*m)) {
    t->text = text;
    if (RectTransform* lr = t->node()->GetComponent<RectTransform>()) lr->Sync();
    h = t->preferredHeight();
  }
  m->SetActive(false);
  return std::max(h, 0.0f);
}

// Erases the entry, so the iterator is invalid afterwards. A copy that was destroyed is just
// forgotten.
void ListView::Release(std::map<int, engine::Handle<ListViewItem>>::iterator it) {
  if (ListViewItem* c = it->second.Get()) {
    c->index_ = -1;
    c->highlighted_ = false;
    c->node()->SetActive(false);
    pool_.push_back(it->second);
  }
  shown_.erase(it);
}

void ListView::ReleaseAll() {
  while (!shown_.empty()) Release(shown_.begin());
}

void ListView::Show(ListViewItem& copy, int index) {
  Node* n = copy.node();
  copy.index_ = index;
  n->SetName(std::to_string(index));
  n->SetActive(true);
  RectTransform* rt = n->GetComponent<RectTransform>();
  rt->sizeDelta = {0, HeightAt(index)};
  // Tops count downward and y counts upward: a top of 24 becomes y = -24.
  rt->SetAnchoredPosition({0, -tops_[static_cast<size_t>(index)]});
  FillItem(copy, *data_[static_cast<size_t>(index)], index);
  // After filling, so the coloring hooks see the finished copy and its new index.
  Recolor(copy);
}

void ListView::Layout() {
  ScrollRect* sr = View();
  if (!sr || !sr->content) return;
  if (!hooked_) {
    sr->onValueChanged.Add(engine::Delegate<void(Vec2)>::Bind<&ListView::OnScrolled>(this));
    hooked_ = true;
  }
  DropCopiesIfTemplateChanged();
  const float from = ScrollPosition();
  const float to = from + ViewHeight();
  // Remembered so that OnScrolled and LateUpdate can tell whether the position has moved since.
  laidOutAt_ = from;
  // The items overlapping [from, to); tops_ is sorted.
  const int count = Count();
  // The last item starting at or above the view's top. With tops 0, 24, 48, heights of 20 and from
  // = 22 this is item 0; an empty list gives -1, raised to 0 below.
  int lo = static_cast<int>(std::upper_bound(tops_.begin(), tops_.end(), from) - tops_.begin()) - 1;
  lo = std::max(lo, 0);
  // That item may end before the view starts, leaving only its spacing in view: item 0 ends at 20,
  // so lo becomes 1.
  if (lo < count && tops_[static_cast<size_t>(lo)] + HeightAt(lo) <= from) ++lo;
  // The first item starting at or below the view's bottom: with to = 62 this is 3, so items 1 and
  // 2 are shown.
  const int hi = static_cast<int>(std::lower_bound(tops_.begin(), tops_.end(), to) - tops_.begin());
  // Copies leaving the view go back to the pool before any is taken, so a
  // scroll reuses them instead of making new ones.
  for (auto it = shown_.begin(); it != shown_.end();) {
    // Taken first, because Release erases the current entry.
    auto next = std::next(it);
    if (it->first < lo || it->first >= hi || !it->second.Get()) Release(it);
    it = next;
  }
  for (int i = lo; i < hi; ++i) {
    if (ListViewItem* c = ShownItem(i)) {
      if (c->index_ != i) Show(*c, i);  // an insert or remove moved its index
      continue;
    }
    ListViewItem* copy = Take();
    if (!copy) return;
    shown_[i] = copy;
    Show(*copy, i);
  }
}

void ListView::OnScrolled(Vec2) {
  // Half a pixel of tolerance keeps tiny movements from causing a new layout.
  if (std::fabs(ScrollPosition() - laidOutAt_) > 0.5f) Layout();
}

void ListView::LateUpdate() {
  // Moved without a notice (the content set directly), or a new template.
  if (std::fabs(ScrollPosition() - laidOutAt_) > 0.5f || !(item.ref() == copyOfRef_)) Layout();
}

void ListView::OnDestroy() {
  // Binding the same method and object again gives a delegate equal to the one Layout added, which
  // is how Remove finds it.
  if (ScrollRect* sr = View(); sr && hooked_)
    sr->onValueChanged.Remove(engine::Delegate<void(Vec2)>::Bind<&ListView::OnScrolled>(this));
  onFillItem = nullptr;
  onSelect = nullptr;
}
