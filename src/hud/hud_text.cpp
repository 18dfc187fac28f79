#include "hud/hud_text.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/player.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

// Rounded to the nearest integer, halves to the even one.
int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

std::string SignedText(float value) {
  const int n = RoundToInt(value);
  return (value >= 0 ? "+" : "") + std::to_string(n);
}

float LastKeyTime(const engine::AnimationCurve& c) { return c.keys().empty() ? 0 : c.keys().back().time; }

}  // namespace

float HUDText::Now() {
  engine::Player* p = engine::Player::Current();
  return p ? static_cast<float>(p->time().realtimeSinceStartup) : 0;
}

void HUDText::Awake() {
  for (int i = 0; i < maxTextCount; ++i) {
    std::unique_ptr<Entry> e = NewEntry();
    e->label->SetEnabled(false);
    mUnused.push_back(std::move(e));
  }
}

std::unique_ptr<HUDText::Entry> HUDText::NewEntry() {
  auto e = std::make_unique<Entry>();
  engine::Node* n = engine::Node::Create(std::to_string(++counter), node());
  n->SetLayer(node()->layer());
  auto* rect = n->AddComponent<engine::ui::RectTransform>();
  auto* label = n->AddComponent<engine::ui::Text>();
  label->font = trueTypeFont;
  label->fontSize = fontSize;
  label->fontStyle = fontStyle;
  label->alignment = engine::ui::TextAnchor::MiddleCenter;
  label->horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
  label->verticalOverflow = engine::ui::VerticalWrapMode::Overflow;
  label->raycastTarget = false;
  n->SetLocalScale({0.001f, 0.001f, 0.001f});
  e->label = label;
  e->labelRectTrans = rect;
  e->labelTrans = n;
  return e;
}

HUDText::Entry* HUDText::Create() {
  std::unique_ptr<Entry> e;
  if (!mUnused.empty()) {
    e = std::move(mUnused.back());
    mUnused.pop_back();
    if (auto* label = e->label.Get()) label->SetEnabled(true);
    e->offset = 0;
  } else {
    e = NewEntry();
  }
  e->time = Now();
  mList.push_back(std::move(e));
  return mList.back().get();
}

HUDText::Entry* HUDText::AddEntry(engine::ColorF colour, float stay) {
  Entry* e = Create();
  e->stay = stay;
  if (auto* label = e->label.Get()) label->color = {colour.r, colour.g, colour.b, 0};
  if (auto* n = e->labelTrans.Get()) n->SetLocalPosition({0, spacing * static_cast<float>(mList.size()), 0});
  return e;
}

void HUDText::Add(float value, engine::ColorF colour, float stay) {
  if (!isActiveAndEnabled() || value == 0) return;
  const float now = Now();
  for (auto it = mList.rbegin(); it != mList.rend(); ++it) {
    Entry& e = **it;
    if (e.time + 1 >= now && e.val != 0 && (e.val > 0) == (value > 0)) {
      e.val += value;
      if (auto* label = e.label.Get()) label->text = SignedText(e.val);
      return;
    }
  }
  Entry* e = AddEntry(colour, stay);
  e->val = value;
  if (auto* label = e->label.Get()) label->text = SignedText(value);
  Limit();
}

void HUDText::Add(const std::string& text, engine::ColorF colour, float stay) {
  if (!isActiveAndEnabled()) return;
  Entry* e = AddEntry(colour, stay);
  e->val = 0;
  if (auto* label = e->label.Get()) label->text = text;
  Limit();
}

void HUDText::Limit() {
  std::stable_sort(mList.begin(), mList.end(),
                   [](const auto& a, const auto& b) { return a->movementStart() < b->movementStart(); });
  if (static_cast<int>(mList.size()) > maxTextCount) Pool(mList.size() - 1);
}

void HUDText::Pool(size_t index) {
  std::unique_ptr<Entry> e = std::move(mList[index]);
  mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(index));
  if (auto* label = e->label.Get()) label->SetEnabled(false);
  mUnused.push_back(std::move(e));
}

void HUDText::OnDisable() {
  for (size_t i = mList.size(); i-- > 0;) {
    if (auto* label = mList[i]->label.Get()) label->SetEnabled(false);
    else mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void HUDText::Update() {
  const float now = Now();
  const float end = std::max({LastKeyTime(offsetCurve), LastKeyTime(alphaCurve), LastKeyTime(scaleCurve)});
  for (size_t i = mList.size(); i-- > 0;) {
    Entry& e = *mList[i];
    const float t = now - e.movementStart();
    e.offset = offsetCurve.Evaluate(t);
    const float s = scaleCurve.Evaluate(now - e.time);
    if (auto* label = e.label.Get()) label->color.a = alphaCurve.Evaluate(t);
    if (auto* rect = e.labelRectTrans.Get()) rect->sizeDelta = {s, s};
    if (auto* n = e.labelTrans.Get()) {
      const float shown = std::max(s, 0.001f);
      n->SetLocalScale({shown, shown, shown});
    }
    if (t > end) Pool(i);
    else if (auto* label = e.label.Get()) label->SetEnabled(true);
  }
  // Entries that start moving later sit lower; each earlier one at least a
  // text height above them, rising with its own offset.
  float h = 0;
  for (size_t j = mList.size(); j-- > 0;) {
    Entry& e = *mList[j];
    h = std::max(h, e.offset);
    engine::Node* n = e.labelTrans.Get();
    if (!n) continue;
    n->SetLocalPosition({0, h + spacing * static_cast<float>(j), 0});
    h += static_cast<float>(RoundToInt(n->localScale().y * static_cast<float>(fontSize)));
  }
}
