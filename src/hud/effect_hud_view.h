#pragma once
// Floating entries built from templates of the UI scene: EffectTextHudView
// shows a text in an instance of one of several named label templates,
// EffectImageHudView a sprite in an instance of one image template. Both are
// placed as WorldPosHud places its labels, replay the instance's own tweens
// when an entry starts, and with CurveSwitch off leave offset and alpha to
// those tweens.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "hud/floating_hud.h"

namespace engine {
class NodeTemplate;
namespace ui {
class Graphic;
class Image;
struct Sprite;
}  // namespace ui
namespace tween {
class UITweener;
}
}  // namespace engine

struct InstanceEntry : FloatingEntry {
  engine::Handle<engine::Node> gameObj;  // the instance (its node is its transform too)
  engine::Handle<engine::ui::RectTransform> rectTrans;
  std::vector<engine::Handle<engine::ui::Graphic>> allGraphic;       // every graphic inside
  std::vector<engine::Handle<engine::tween::UITweener>> allTween;    // every UI tween inside
};

struct EffectTextEntry : InstanceEntry {
  std::string PrefabName;
  engine::Handle<engine::ui::Text> label;  // the first label inside, inactive ones included
};

struct EffectImageEntry : InstanceEntry {
  engine::Handle<engine::ui::Image> image;  // the first image inside
};

namespace floating {
// Builds an instance of `copy` under `under` on its layer, active, and
// records its node, rectangle, graphics and tweens.
engine::Node* Instance(InstanceEntry& e, const engine::NodeTemplate& copy, engine::Node& under);
// The curves' values of a frame; without curves the instance keeps scale 1.
void AnimateInstance(InstanceEntry& e, bool curves, float alpha, float scale);
// Every tween of the entry from its beginning, forward.
void Replay(InstanceEntry& e);
// Takes a taken entry to its anchored start, active.
void EnterInstance(InstanceEntry& e, const Anchoring& where, float y);
// Activates or deactivates the instance; false when it is gone.
bool ShowInstance(InstanceEntry& e, bool shown);
void PlaceInstance(InstanceEntry& e, float y);
}  // namespace floating

// What the template-built entries share: CurveSwitch, showing by activation,
// anchored placement.
template <class E, class Base>
class InstanceHud : public Base {
 public:
  bool CurveSwitch = true;

 protected:
  // Takes the entry into the live list at its anchored start.
  E& Enter(std::unique_ptr<E> taken, float stay, const floating::Anchoring& where) {
    E& e = this->Enlist(std::move(taken));
    e.stay = stay;
    e.val = 0;
    e.startPos = where.start;
    floating::EnterInstance(e, where, this->spacing * static_cast<float>(this->mList.size()));
    return e;
  }
  // Starts the entry's tweens and applies the count limit.
  void Finish(E& e) {
    floating::Replay(e);
    this->SortAndLimit();
  }

  bool CurvesApply() const override { return CurveSwitch; }
  void Animate(E& e, float alpha, float scale) override { floating::AnimateInstance(e, CurveSwitch, alpha, scale); }
  void Reveal(E& e) override { floating::ShowInstance(e, true); }
  bool Hide(E& e) override { return floating::ShowInstance(e, false); }
  void Place(E& e, float y) override { floating::PlaceInstance(e, y); }
};

class EffectTextHudView final : public InstanceHud<EffectTextEntry, FloatingLabelHud<EffectTextEntry>> {
 public:
  using Entry = EffectTextEntry;
  const char* TypeName() const override { return "EffectTextHudView"; }

  // The label templates, known by their node names (the first of a name wins).
  std::vector<engine::Handle<engine::Node>> Prefabs;

  // A text in an instance of the template named `prefabName`; an unknown
  // name adds nothing and logs it.
  void Add(const std::string& text, const std::string& prefabName, engine::ColorF colour, float stay,
           engine::Vec3 startPos, engine::Node* parent, engine::Vec2 anchorMax, engine::Vec2 anchorMin);
  // The same with the first template.
  void AddDefault(const std::string& text, engine::ColorF colour, float stay, engine::Vec3 startPos,
                  engine::Node* parent, engine::Vec2 anchorMax, engine::Vec2 anchorMin);

  size_t pooled(const std::string& prefabName) const;
  void Awake() override;

 protected:
  void Recycle(std::unique_ptr<Entry> e) override;
  float StackHeight(const Entry& e) const override;

 private:
  struct Template {
    engine::Handle<engine::Node> original;
    std::shared_ptr<engine::NodeTemplate> copy;  // made on first use
  };
  std::unique_ptr<Entry> Take(const std::string& prefabName);
  std::unique_ptr<Entry> NewEntry(const std::string& prefabName);
  std::map<std::string, Template> templates_;
  std::string first_;
  std::map<std::string, std::vector<std::unique_ptr<Entry>>> mUnused;
};

class EffectImageHudView final : public InstanceHud<EffectImageEntry, FloatingHud<EffectImageEntry>> {
 public:
  using Entry = EffectImageEntry;
  const char* TypeName() const override { return "EffectImageHudView"; }

  engine::Handle<engine::Node> ImageHudPrefab;

  // The sprite at its native size in an instance of the template.
  void Add(std::shared_ptr<engine::ui::Sprite> sprite, float stay, engine::Vec3 startPos, engine::Node* parent,
           engine::Vec2 anchorMax, engine::Vec2 anchorMin);

  size_t pooled() const { return mUnused.size(); }
  void Awake() override;

 protected:
  void Recycle(std::unique_ptr<Entry> e) override;
  float StackHeight(const Entry& e) const override;

 private:
  std::shared_ptr<engine::NodeTemplate> copy_;
  std::vector<std::unique_ptr<Entry>> mUnused;
};
