#pragma once
// The design the screen-space floating texts share: an entry pops up, grows
// in over the scale curve, waits its stay, then rises over the offset curve
// and fades over the alpha curve; newer entries stack under older ones. The
// components differ in what an entry is (a generated label, a label template's
// instance, an image template's instance), how it is pooled and where it is
// placed, which they supply through the hooks below.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/fonts/font.h"
#include "engine/math.h"
#include "engine/templates/animation_curve.h"

namespace engine {
class Node;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

namespace floating {

// The clock of every floating entry: the application's real time in seconds.
float Now();
// Rounded to the nearest integer, halves to the even one.
int RoundToInt(float v);
// A value as shown: rounded, with a leading "+" unless negative.
std::string SignedText(float value);
// The time of a curve's last key (0 without keys).
float LastKeyTime(const engine::AnimationCurve& curve);

// The most entries a floating component shows or fills its pool with,
// whatever its maxTextCount says (templates come from downloaded bundles).
inline int maxEntries = 100;

// Font, size, style, overflow and optional gradient of a floating label. It
// is applied whenever an entry is taken, so settings changed after waking
// (a script sets the font after adding the component) reach pooled labels.
struct LabelLook {
  std::shared_ptr<engine::Font> font;
  int fontSize;
  engine::FontStyle fontStyle;
  bool applyGradient;
  engine::ColorF gradientTop, gradienBottom;
};
void StyleLabel(engine::ui::Text& label, const LabelLook& look);

// Where an anchored entry goes: its start, its parent and its anchors.
struct Anchoring {
  engine::Vec3 start;
  engine::Node* parent = nullptr;
  engine::Vec2 anchorMax{0.5f, 0.5f}, anchorMin{0.5f, 0.5f};
};
// Moves an entry's node under the parent keeping its world placement, gives
// its rectangle the anchors and places it `y` above the start by anchored
// position.
void Anchor(engine::Node& node, engine::ui::RectTransform* rect, const Anchoring& where, float y);
// Places an anchored entry's rectangle `y` above its start.
void PlaceAnchored(engine::ui::RectTransform* rect, engine::Vec3 start, float y);

}  // namespace floating

struct FloatingEntry {
  float time = 0;    // clock time of creation or reuse
  float stay = 0;    // seconds before it starts moving
  float offset = 0;  // current value of the offset curve
  float val = 0;     // the number shown, 0 for texts and images
  engine::Vec3 startPos;  // where anchored entries start
  float movementStart() const { return time + stay; }
};

template <class E>
class FloatingHud : public engine::Behaviour {
 public:
  engine::AnimationCurve offsetCurve{{{0, 0}, {3, 40}}};
  engine::AnimationCurve alphaCurve{{{1, 1}, {3, 0}}};
  engine::AnimationCurve scaleCurve{{{0, 0}, {0.25f, 1}}};
  int maxTextCount = 5;
  float spacing = 0;

  bool isVisible() const { return !mList.empty(); }
  const std::vector<std::unique_ptr<E>>& live() const { return mList; }

  // Sets one of the three curves; after waking the keys in use follow too
  // (a script sets them after adding the component).
  void SetCurve(engine::AnimationCurve FloatingHud::*which, engine::AnimationCurve curve) {
    this->*which = std::move(curve);
    TakeCurves();
  }

  void Awake() override { TakeCurves(); }

  // Live entries are hidden; those whose element was destroyed are dropped.
  void OnDisable() override {
    for (size_t i = mList.size(); i-- > 0;)
      if (!Hide(*mList[i])) mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(i));
  }

  void Update() override {
    const float now = floating::Now();
    const float end = std::max({floating::LastKeyTime(offsets), floating::LastKeyTime(alphas),
                                floating::LastKeyTime(scales)});
    for (size_t i = mList.size(); i-- > 0;) {
      E& e = *mList[i];
      const float t = now - e.movementStart();
      if (CurvesApply()) e.offset = offsets.Evaluate(t);
      Animate(e, alphas.Evaluate(t), scales.Evaluate(now - e.time));
      if (t > end) Recycle(Remove(i));
      else Reveal(e);
    }
    // Entries that start moving later sit lower; each earlier one at least one
    // rendered height above them, rising with its own offset.
    float h = 0;
    for (size_t j = mList.size(); j-- > 0;) {
      E& e = *mList[j];
      h = std::max(h, e.offset);
      Place(e, h + spacing * static_cast<float>(j));
      h += static_cast<float>(floating::RoundToInt(StackHeight(e)));
    }
  }

 protected:
  // The key arrays of the three curves, taken when the component wakes.
  void TakeCurves() {
    offsets = offsetCurve;
    alphas = alphaCurve;
    scales = scaleCurve;
  }

  // A numeric value joins the newest live entry created less than a second
  // ago that holds a value of the same sign; that entry, or null.
  E* MergeInto(float value) {
    const float now = floating::Now();
    for (auto it = mList.rbegin(); it != mList.rend(); ++it) {
      E& e = **it;
      if (e.time + 1 >= now && e.val != 0 && (e.val > 0) == (value > 0)) {
        e.val += value;
        return &e;
      }
    }
    return nullptr;
  }

  // Stamps a taken entry and appends it to the live list.
  E& Enlist(std::unique_ptr<E> e) {
    e->time = floating::Now();
    e->offset = 0;
    mList.push_back(std::move(e));
    return *mList.back();
  }

  // Earliest movement start first; past the count limit the entry that
  // starts moving last goes back at once.
  void SortAndLimit() {
    std::stable_sort(mList.begin(), mList.end(),
                     [](const auto& a, const auto& b) { return a->movementStart() < b->movementStart(); });
    if (static_cast<int>(mList.size()) > countLimit()) Recycle(Remove(mList.size() - 1));
  }

  // maxTextCount within 0 and the global bound.
  int countLimit() const { return std::clamp(maxTextCount, 0, floating::maxEntries); }

  std::unique_ptr<E> Remove(size_t index) {
    std::unique_ptr<E> e = std::move(mList[index]);
    mList.erase(mList.begin() + static_cast<std::ptrdiff_t>(index));
    return e;
  }

  // Whether offset, alpha and scale follow the curves.
  virtual bool CurvesApply() const { return true; }
  // Shows the curves' values of this frame.
  virtual void Animate(E& e, float alpha, float scale) = 0;
  // A live entry after its update: shown.
  virtual void Reveal(E& e) = 0;
  // Hides the entry and puts it in its pool.
  virtual void Recycle(std::unique_ptr<E> e) = 0;
  // Hides a live entry; false when its element is gone.
  virtual bool Hide(E& e) = 0;
  // Places the entry `y` above its start.
  virtual void Place(E& e, float y) = 0;
  // The entry's rendered height, before rounding.
  virtual float StackHeight(const E& e) const = 0;

  std::vector<std::unique_ptr<E>> mList;
  engine::AnimationCurve offsets, alphas, scales;
  int counter = 0;  // entries ever created; names new nodes
};

// The floating components whose entries carry a label.
template <class E>
class FloatingLabelHud : public FloatingHud<E> {
 public:
  std::shared_ptr<engine::Font> trueTypeFont;  // none: the UI's default font
  int fontSize = 20;
  engine::FontStyle fontStyle = engine::FontStyle::Normal;
  bool applyGradient = false;
  engine::ColorF gradientTop{1, 1, 1, 1};
  engine::ColorF gradienBottom{0.7f, 0.7f, 0.7f, 1};
  engine::ColorF effectColor{0, 0, 0, 1};  // kept for templates that set it; labels have no outline
  int hudTextDepth = 0;                    // kept for templates that set it

 protected:
  floating::LabelLook look() const {
    return {trueTypeFont, fontSize, fontStyle, applyGradient, gradientTop, gradienBottom};
  }
};
