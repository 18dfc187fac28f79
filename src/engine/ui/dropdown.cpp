/*
 * Shows the current choice in a caption and builds the option list when clicked. Show creates two
 * canvases under the root canvas: a blocker over the screen and, sorted above it, the list with
 * one button per option. A click on an option runs Choose, which sets the value and then hides the
 * list; a click on the blocker only hides it. The list is built anew at each opening, so later
 * changes to the options do not reach an open one.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine::ui {

void Dropdown::Awake() {
  Selectable::Awake();
  value_ = initialValue;
  RefreshShownValue();
}

// The list hangs under the root canvas, not under this node, so it would stay on screen if it were
// not removed here.
void Dropdown::OnDisable() {
  Hide();
  Selectable::OnDisable();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (const std::string& t : texts) options.push_back({t, nullptr});
  RefreshShownValue();
}

void Dropdown::ClearOptions() {
  options.clear();
  value_ = 0;
  RefreshShownValue();
}

// A value outside the options gives an empty caption. The image is switched off when there is no
// sprite, so no bare rectangle shows.
void Dropdown::RefreshShownValue() {
  const bool valid = value_ >= 0 && value_ < static_cast<int>(options.size());
  if (Text* t = captionText.Get()) t->text = valid ? options[static_cast<size_t>(value_)].text : std::string();
  if (Image* img = captionImage.Get()) {
    img->sprite = valid ? options[static_cast<size_t>(value_)].image : nullptr;
    img->SetEnabled(img->sprite != nullptr);
  }
}

// Clamps to the options, so 9 among 3 options becomes 2. Listeners run last, when value and
// caption are already new, and not at all if the value stayed the same.
void Dropdown::Set(int v, bool notify) {
  v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  const bool changed = v != value_;
  value_ = v;
  initialValue = v;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(v);
}

void Dropdown::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !IsInteractable()) return;
  if (IsExpanded()) Hide();
  else Show();
}

void Dropdown::Choose(int index) {
  SetValue(index);
  Hide();
}

void Dropdown::Show() {
  if (IsExpanded() || !isActiveAndEnabled() || options.empty()) return;
  Canvas* own = nullptr;
  for (Node* n = node(); n && !own; n = n->parent()) own = n->GetComponent<Canvas>();
  if (!own) return;
  Canvas* root = own->rootCanvas();
  RectTransform* self = node()->GetComponent<RectTransform>();
  if (!self) return;
  Vec3 corners[4];
  self->GetWorldCorners(corners);
  const Vec2 size = self->size();

  // The blocker covers the screen beneath the list: a click on it closes the list.
  Node* blocker = Node::Create("Blocker", root->node());
  RectTransform* brt = EnsureRectTransform(blocker);
  brt->Stretch();
  auto* bc = blocker->AddComponent<Canvas>();
  bc->overrideSorting = true;
  bc->sortingOrder = listSortingOrder - 1;
  Image* shade = blocker->AddComponent<Image>();
  // Fully transparent: the image is there to receive clicks, not to be seen.
  shade->color = {0, 0, 0, 0};
  auto* closer = blocker->AddComponent<Button>();
  closer->transition = Selectable::Transition::None;
  closer->onClick.Add(Delegate<void()>::Bind<&Dropdown::Hide>(this));
  blocker_ = blocker;

  Node* list = Node::Create("Dropdown List", root->node());
  RectTransform* lrt = EnsureRectTransform(list);
  lrt->pivot = {0, 1};
  // The extra 4 units leave a margin of 2 above and below: 3 options of height 20 make 64.
  lrt->sizeDelta = {size.x, itemHeight * static_cast<float>(options.size()) + 4};
  list->SetPosition(corners[0]);  // under the caption's bottom-left corner
  auto* lc = list->AddComponent<Canvas>();
  lc->overrideSorting = true;
  lc->sortingOrder = listSortingOrder;
  Image* back = list->AddComponent<Image>();
  back->color = listColor;
  list_ = list;

  Text* caption = captionText.Get();
  for (size_t i = 0; i < options.size(); ++i) {
    Node* item = Node::Create("Item " + std::to_string(i) + ": " + options[i].text, list);
    RectTransform* irt = EnsureRectTransform(item);
    irt->anchorMin = {0, 1};
    irt->anchorMax = {1, 1};
    irt->pivot = {0.5f, 1};
    // The anchors span the list's width, so -4 leaves 2 units free on each side.
    irt->sizeDelta = {-4, itemHeight - 2};
    irt->SetAnchoredPosition({0, -2 - itemHeight * static_cast<float>(i)});
    Image* bg = item->AddComponent<Image>();
    bg->color = static_cast<int>(i) == value_ ? ColorF{itemColor.r * 1.4f, itemColor.g * 1.4f, itemColor.b * 1.4f, 1} : itemColor;
    auto* b = item->AddComponent<Button>();
    const int index = static_cast<int>(i);
    // The button belongs to the list, not to the dropdown, so its listener holds a handle and does
    // nothing once that no longer resolves.
    Handle<Dropdown> self_(this);
    b->onClick.Add([self_, index] {
      if (Dropdown* d = self_.Get()) d->Choose(index);
    });
    Node* label = Node::Create("Item Label", item);
    RectTransform* trt = EnsureRectTransform(label);
    trt->Stretch();
    trt->sizeDelta = {-16, 0};
    Text* t = label->AddComponent<Text>();
    t->text = options[i].text;
    // Lets a click on the words reach the item's own image and button.
    t->raycastTarget = false;
    t->alignment = TextAnchor::MiddleLeft;
    t->color = textColor;
    if (caption) {
      t->font = caption->font;
      t->fontSize = caption->fontSize;
    }
  }
}

// May be called with no list open, as OnDisable does; the handles are then empty and nothing is
// destroyed.
void Dropdown::Hide() {
  if (Node* l = list_.Get()) l->Destroy();
  if (Node* b = blocker_.Get()) b->Destroy();
  list_ = nullptr;
  blocker_ = nullptr;
}

}  // namespace engine::ui
