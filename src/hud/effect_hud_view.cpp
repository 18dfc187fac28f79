/*
 * Shows floating texts and images as instances copied from scene templates. Add reuses a pooled
 * entry or builds one from a snapshot of the template, Enter makes it live and places it, its
 * content is set, and Finish replays its tweens and applies the count limit. The base class's
 * Update then animates the live entries and hands expired ones to Recycle, which hides them and
 * returns them to the pool.
 */
#include "hud/effect_hud_view.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/templates/node_template.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "ui/node_copy.h"
#include "util/log_utils.h"

namespace {

// Every component of type T in the subtree, inactive nodes included.
template <class T>
void Collect(engine::Node& at, std::vector<engine::Handle<T>>& out) {
  std::vector<T*> found;
  at.GetComponents(found);
  for (T* c : found) out.emplace_back(c);
  for (size_t i = 0; i < at.childCount(); ++i) Collect(*at.GetChild(i), out);
}

template <class T>
T* First(engine::Node& at) {
  return at.GetComponentInChildren<T>(true);
}

}  // namespace

namespace floating {

// Expects a fresh entry, since Collect appends to its lists. On null nothing has been recorded in
// the entry.
engine::Node* Instance(InstanceEntry& e, const engine::NodeTemplate& copy, engine::Node& under) {
  engine::Node* n = engine::Instantiate(copy, &under);
  if (!n) return nullptr;
  n->SetLayer(under.layer());
  n->SetActive(true);
  // Nearly invisible until the first AnimateInstance sets the real scale.
  n->SetLocalScale({0.001f, 0.001f, 0.001f});
  e.gameObj = n;
  e.rectTrans = n->GetComponent<engine::ui::RectTransform>();
  Collect(*n, e.allGraphic);
  Collect(*n, e.allTween);
  return n;
}

void AnimateInstance(InstanceEntry& e, bool curves, float alpha, float scale) {
  engine::Node* n = e.gameObj.Get();
  if (!n) return;
  if (!curves) {
    n->SetLocalScale({1, 1, 1});
    return;
  }
  for (auto& g : e.allGraphic)
    if (auto* graphic = g.Get()) graphic->SetAlpha(alpha);
  // The scale never reaches zero: the default scale curve gives 0 at time 0, which becomes 0.001.
  const float shown = std::max(scale, 0.001f);
  n->SetLocalScale({shown, shown, shown});
}

void Replay(InstanceEntry& e) {
  // Tweens of a pooled instance may stand where the last showing left them, so each is reset
  // before it plays.
  for (auto& t : e.allTween) {
    if (auto* tween = t.Get()) {
      tween->ResetToBeginning();
      tween->PlayForward();
    }
  }
}

void EnterInstance(InstanceEntry& e, const Anchoring& where, float y) {
  if (engine::Node* n = e.gameObj.Get()) {
    n->SetActive(true);
    Anchor(*n, e.rectTrans.Get(), where, y);
  }
}

bool ShowInstance(InstanceEntry& e, bool shown) {
  engine::Node* n = e.gameObj.Get();
  if (n) n->SetActive(shown);
  // OnDisable drops a live entry from the list when this is false.
  return n != nullptr;
}

void PlaceInstance(InstanceEntry& e, float y) { PlaceAnchored(e.rectTrans.Get(), e.startPos, y); }

}  // namespace floating

void EffectTextHudView::Awake() {
  TakeCurves();
  for (auto& prefab : Prefabs) {
    engine::Node* n = prefab.Get();
    if (!n) continue;
    n->SetActive(false);
    // emplace keeps the first template of a name; later ones are hidden but not used. first_
    // becomes the name that AddDefault passes to Add.
    if (templates_.emplace(n->name(), Template{prefab, nullptr}).second && first_.empty()) first_ = n->name();
  }
}

std::unique_ptr<EffectTextEntry> EffectTextHudView::Take(const std::string& prefabName) {
  std::unique_ptr<Entry> e;
  if (auto& pool = mUnused[prefabName]; !pool.empty()) {
    e = std::move(pool.back());
    pool.pop_back();
  } else {
    e = NewEntry(prefabName);
  }
  if (auto* label = e ? e->label.Get() : nullptr) floating::StyleLabel(*label, look());
  return e;
}

std::unique_ptr<EffectTextEntry> EffectTextHudView::NewEntry(const std::string& prefabName) {
  auto found = templates_.find(prefabName);
  engine::Node* original = found == templates_.end() ? nullptr : found->second.original.Get();
  // The original must still exist even when its snapshot has been made, because it is checked
  // before the copy is used.
  if (!original) {
    LogUtils::LogWarning("EffectTextHudView on \"{0}\": no label template named \"{1}\"; the text is not shown",
                         node()->name(), prefabName);
    return nullptr;
  }
  if (!found->second.copy) found->second.copy = SnapshotTemplate(*original);
  auto e = std::make_unique<Entry>();
  engine::Node* n = found->second.copy ? floating::Instance(*e, *found->second.copy, *node()) : nullptr;
  if (!n) return nullptr;
  ++counter;
  e->PrefabName = prefabName;
  e->label = First<engine::ui::Text>(*n);
  return e;
}

void EffectTextHudView::Add(const std::string& text, const std::string& prefabName, engine::ColorF colour, float stay,
                            engine::Vec3 startPos, engine::Node* parent, engine::Vec2 anchorMax,
                            engine::Vec2 anchorMin) {
  // An inactive view gets no Update, so an entry added now would neither move nor expire.
  if (!isActiveAndEnabled()) return;
  std::unique_ptr<Entry> taken = Take(prefabName);
  if (!taken) return;
  Entry& e = Enter(std::move(taken), stay, {startPos, parent, anchorMax, anchorMin});
  if (auto* label = e.label.Get()) {
    // With curves the text starts transparent and the next Animate sets its alpha; without them it
    // is opaque from the start.
    label->color = {colour.r, colour.g, colour.b, CurveSwitch ? 0.0f : 1.0f};
    label->text = text;
  }
  // The count limit may send this very entry back to the pool: with a limit of 5 and a sixth entry
  // whose movement starts last, the new one goes at once. So e must not be treated as live after
  // this.
  Finish(e);
}

void EffectTextHudView::AddDefault(const std::string& text, engine::ColorF colour, float stay, engine::Vec3 startPos,
                                   engine::Node* parent, engine::Vec2 anchorMax, engine::Vec2 anchorMin) {
  Add(text, first_, colour, stay, startPos, parent, anchorMax, anchorMin);
}

size_t EffectTextHudView::pooled(const std::string& prefabName) const {
  auto found = mUnused.find(prefabName);
  return found == mUnused.end() ? 0 : found->second.size();
}

void EffectTextHudView::Recycle(std::unique_ptr<Entry> e) {
  Hide(*e);
  mUnused[e->PrefabName].push_back(std::move(e));
}

float EffectTextHudView::StackHeight(const Entry& e) const {
  const engine::Node* n = e.gameObj.Get();
  const auto* label = e.label.Get();
  // A label of font size 20 at scale 0.5 counts as 10 high, however many lines it has; a destroyed
  // one takes no room.
  return n && label ? n->localScale().y * static_cast<float>(label->fontSize) : 0;
}

void EffectImageHudView::Awake() {
  // This override replaces the base Awake, so it takes the curves itself.
  TakeCurves();
  if (engine::Node* n = ImageHudPrefab.Get()) n->SetActive(false);
}

void EffectImageHudView::Add(std::shared_ptr<engine::ui::Sprite> sprite, float stay, engine::Vec3 startPos,
                             engine::Node* parent, engine::Vec2 anchorMax, engine::Vec2 anchorMin) {
  if (!isActiveAndEnabled()) return;
  std::unique_ptr<Entry> taken;
  // Entries share one template, so any pooled one will do.
  if (!mUnused.empty()) {
    taken = std::move(mUnused.back());
    mUnused.pop_back();
  } else if (engine::Node* original = ImageHudPrefab.Get()) {
    if (!copy_) copy_ = SnapshotTemplate(*original);
    taken = std::make_unique<Entry>();
    engine::Node* n = copy_ ? floating::Instance(*taken, *copy_, *node()) : nullptr;
    if (!n) return;
    ++counter;
    taken->image = First<engine::ui::Image>(*n);
  } else {
    LogUtils::LogWarning("EffectImageHudView on \"{0}\": no ImageHudPrefab; the image is not shown", node()->name());
    return;
  }
  Entry& e = Enter(std::move(taken), stay, {startPos, parent, anchorMax, anchorMin});
  if (auto* image = e.image.Get()) {
    image->sprite = std::move(sprite);
    // The size comes from the sprite just set, and StackHeight reads it later.
    image->SetNativeSize();
  }
  Finish(e);
}

void EffectImageHudView::Recycle(std::unique_ptr<Entry> e) {
  Hide(*e);
  mUnused.push_back(std::move(e));
}

float EffectImageHudView::StackHeight(const Entry& e) const {
  const engine::Node* n = e.gameObj.Get();
  const engine::Node* imageNode = e.image ? e.image->node() : nullptr;
  const auto* rect = imageNode ? imageNode->GetComponent<engine::ui::RectTransform>() : nullptr;
  // The image's own height times the instance's scale: 64 at 0.5 gives 32.
  return n && rect ? n->localScale().y * rect->sizeDelta->y : 0;
}
