/*
 * Turns numbers and texts into pooled floating labels. AddShown either folds a number into an
 * existing entry or takes a label from the pool, enlists it, places it and sets its text with zero
 * alpha; Animate and Reveal then make it visible, and Recycle disables it and returns it to the
 * pool. Node and component handles are tested before each use, so an entry whose label is gone is
 * skipped.
 */
#include "hud/label_hud.h"

#include "engine/node.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

void LabelHud::Prefill() {
  for (int i = 0; i < countLimit(); ++i) Recycle(NewEntry());
}

std::unique_ptr<LabelEntry> LabelHud::NewEntry() {
  auto e = std::make_unique<Entry>();
  engine::Node* n = engine::Node::Create(std::to_string(++counter), node());
  n->SetLayer(node()->layer());
  auto* rect = n->AddComponent<engine::ui::RectTransform>();
  auto* label = n->AddComponent<engine::ui::Text>();
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  label->raycastTarget = false;
  floating::StyleLabel(*label, look());
  // Starts at the same near-zero scale that Animate uses as its floor.
  n->SetLocalScale({0.001f, 0.001f, 0.001f});
  e->label = label;
  e->labelRectTrans = rect;
  e->labelTrans = n;
  return e;
}

std::unique_ptr<LabelEntry> LabelHud::Take() {
  if (mUnused.empty()) return NewEntry();
  std::unique_ptr<Entry> e = std::move(mUnused.back());
  mUnused.pop_back();
  if (auto* label = e->label.Get()) {
    // The look may have changed while the label was pooled, so it is styled again.
    floating::StyleLabel(*label, look());
    label->SetEnabled(true);
  }
  return e;
}

void LabelHud::AddShown(const Shown& obj, engine::ColorF colour, float stay,
                        const std::optional<floating::Anchoring>& where) {
  if (!isActiveAndEnabled()) return;
  const float* number = std::get_if<float>(&obj);
  if (number) {
    if (*number == 0) return;
    // A merge returns before placement and sorting: the entry keeps its colour and position, and
    // just its text is rewritten from the merged value.
    if (Entry* merged = MergeInto(*number)) {
      if (auto* label = merged->label.Get()) label->text = floating::SignedText(merged->val);
      return;
    }
  }
  Entry& e = Enlist(Take());
  e.stay = stay;
  // Texts carry the value 0.
  e.val = number ? *number : 0;
  const float y = spacing * static_cast<float>(mList.size());
  if (auto* n = e.labelTrans.Get()) {
    if (where) {
      e.startPos = where->start;
      floating::Anchor(*n, e.labelRectTrans.Get(), *where, y);
    } else {
      n->SetLocalPosition({0, y, 0});
    }
  }
  if (auto* label = e.label.Get()) {
    label->color = {colour.r, colour.g, colour.b, 0};  // the alpha curve sets it
    label->text = number ? floating::SignedText(*number) : std::get<std::string>(obj);
  }
  SortAndLimit();
}

void LabelHud::Animate(Entry& e, float alpha, float scale) {
  if (auto* label = e.label.Get()) label->SetAlpha(alpha);
  if (auto* rect = e.labelRectTrans.Get()) rect->sizeDelta = {scale, scale};
  if (auto* n = e.labelTrans.Get()) {
    // The node's scale never drops below 0.001, while sizeDelta takes the raw value.
    const float shown = std::max(scale, 0.001f);
    n->SetLocalScale({shown, shown, shown});
  }
}

void LabelHud::Reveal(Entry& e) {
  if (auto* label = e.label.Get()) label->SetEnabled(true);
}

void LabelHud::Recycle(std::unique_ptr<Entry> e) {
  Hide(*e);
  mUnused.push_back(std::move(e));
}

bool LabelHud::Hide(Entry& e) {
  auto* label = e.label.Get();
  if (label) label->SetEnabled(false);
  return label != nullptr;
}

float LabelHud::StackHeight(const Entry& e) const {
  const engine::Node* n = e.labelTrans.Get();
  // Follows the animated scale: font size 20 at scale 0.5 gives 10.
  return n ? n->localScale().y * static_cast<float>(fontSize) : 0;
}
