/*
 * Runs scale pops on panels, fades UI graphics and replays tweeners on a button press. Both pops
 * share one helper and differ in start scale and step times. The alpha tweener looks its graphics
 * up at the first read or write and keeps the handles, so the hierarchy at that moment decides
 * what fades.
 */
#include "ui/tween_widgets.h"

#include "engine/node.h"
#include "engine/ui/graphic.h"
#include "util/log_utils.h"

namespace {

using engine::tween::Tween;

// Two scale steps on one timeline; the callback runs when the second ends.
std::shared_ptr<Tween> Pop(engine::Node* node, float first, float second, TweenUtils::Callback callback) {
  auto sequence = engine::tween::NewSequence();  // already playing
  sequence->Append(engine::tween::Scale(node, {1.1f, 1.1f, 1.1f}, first));
  sequence->Append(engine::tween::Scale(node, {1, 1, 1}, second));
  // The sequence ends with its second step.
  if (callback) sequence->OnComplete(std::move(callback));
  sequence->SetLink(node);
  return sequence;
}

}  // namespace

std::shared_ptr<Tween> TweenUtils::TweenOpen(engine::Node* node, Callback callback) {
  // Without a node the callback is dropped, not run, so a caller waiting on it must check for
  // null.
  if (!node) return nullptr;
  node->SetLocalScale({0, 0, 0});
  return Pop(node, 0.16f, 0.08f, std::move(callback));
}

std::shared_ptr<Tween> TweenUtils::TweenClose(engine::Node* node, Callback callback, bool) {
  if (!node) {
    LogUtils::WriteFromScript(engine::LogLevel::Error, "[CommonUtils] TweenClose 参数 transform 不能为空！");
    return nullptr;
  }
  // The pop also ends at scale 1, so the panel is still at full size when the callback runs;
  // hiding it is the callback's job.
  node->SetLocalScale({1, 1, 1});
  return Pop(node, 0.08f, 0.08f, std::move(callback));
}

void TweenAlphaLumo::Cache() const {
  if (mCached) return;
  // Set before the lookup, so even an empty result is kept. Graphics added later, or
  // IncludeChildren switched afterwards, are not picked up.
  mCached = true;
  engine::Node* n = node();
  engine::ui::Graphic* own = n->GetComponent<engine::ui::Graphic>();
  _lumoElement = own ? own : n->GetComponentInChildren<engine::ui::Graphic>(true);
  if (!IncludeChildren) return;
  std::function<void(engine::Node*)> collect = [&](engine::Node* at) {
    std::vector<engine::ui::Graphic*> graphics;
    at->GetComponents(graphics);
    for (engine::ui::Graphic* g : graphics) _childrenGraphicElements.emplace_back(g);
    for (size_t i = 0; i < at->childCount(); ++i) collect(at->GetChild(i));
  };
  collect(n);
}

float TweenAlphaLumo::value() const {
  Cache();
  engine::ui::Graphic* g = _lumoElement.Get();
  return g ? g->color->a : 1.0f;
}

void TweenAlphaLumo::SetValue(float alpha) {
  Cache();
  if (engine::ui::Graphic* g = _lumoElement.Get()) g->SetAlpha(alpha);
  for (const auto& child : _childrenGraphicElements)
    if (engine::ui::Graphic* g = child.Get()) g->SetAlpha(alpha);
}

TweenAlphaLumo* TweenAlphaLumo::Begin(engine::Node* node, float duration, float alpha, float delay) {
  if (!node) return nullptr;
  TweenAlphaLumo* existing = node->GetComponent<TweenAlphaLumo>();
  const float from = existing ? existing->value() : 1.0f;
  // Begin samples the end at once for a zero duration, so the ends are set first.
  TweenAlphaLumo* t = existing ? existing : node->AddComponent<TweenAlphaLumo>();
  // A new tweener can only be sampled once it is on the node. A graphic at alpha 0.4 with a target
  // of 1 plays from 0.4 to 1.
  t->from = existing ? from : t->value();
  t->to = alpha;
  return engine::tween::UITweener::Begin<TweenAlphaLumo>(node, duration, delay);
}

void TweenButton::Awake() {
  // A list filled beforehand wins over the tweeners found on the node.
  if (!Tweens.empty()) return;
  std::vector<engine::tween::UITweener*> found;
  node()->GetComponents(found);
  for (engine::tween::UITweener* t : found) Tweens.emplace_back(t);
}

void TweenButton::OnEnable() {
  for (const auto& h : Tweens)
    if (engine::tween::UITweener* t = h.Get()) {
      t->ResetToBeginning();
      t->SetEnabled(false);
    }
}

void TweenButton::OnClickBtn() {
  for (const auto& h : Tweens)
    if (engine::tween::UITweener* t = h.Get()) {
      // Rewinding first makes a press in mid-play start over instead of carrying on.
      t->ResetToBeginning();
      t->PlayForward();
    }
}
