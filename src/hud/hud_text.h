#pragma once
// Screen-space floating texts: short values or messages that pop up as UI
// labels under the component's node, grow in, wait, then rise and fade,
// newer entries stacking under older ones. Numbers added within a second of
// one of the same sign merge into it. Labels are pooled: after waking, up to
// maxTextCount entries create no node.
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/fonts/font.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/templates/animation_curve.h"

namespace engine {
class Node;
namespace ui {
class RectTransform;
class Text;
}  // namespace ui
}  // namespace engine

class HUDText final : public engine::Behaviour {
 public:
  struct Entry {
    float time = 0;    // clock time of creation or reuse
    float stay = 0;    // seconds before it starts moving
    float offset = 0;  // current value of the offset curve
    float val = 0;     // the number shown, 0 for texts
    engine::Handle<engine::ui::Text> label;
    engine::Handle<engine::ui::RectTransform> labelRectTrans;
    engine::Handle<engine::Node> labelTrans;
    float movementStart() const { return time + stay; }
  };

  const char* TypeName() const override { return "HUDText"; }

  std::shared_ptr<engine::Font> trueTypeFont;  // none: the UI's default font
  int fontSize = 20;
  engine::FontStyle fontStyle = engine::FontStyle::Normal;
  // Kept for templates that set them; labels are drawn without a gradient or outline.
  bool applyGradient = false;
  engine::ColorF gradientTop{1, 1, 1, 1};
  engine::ColorF gradienBottom{0.7f, 0.7f, 0.7f, 1};
  engine::ColorF effectColor{0, 0, 0, 1};
  engine::AnimationCurve offsetCurve{{{0, 0}, {3, 40}}};
  engine::AnimationCurve alphaCurve{{{1, 1}, {3, 0}}};
  engine::AnimationCurve scaleCurve{{{0, 0}, {0.25f, 1}}};
  int maxTextCount = 5;
  int hudTextDepth = 0;
  float spacing = 0;

  bool isVisible() const { return !mList.empty(); }
  const std::vector<std::unique_ptr<Entry>>& live() const { return mList; }
  size_t pooled() const { return mUnused.size(); }

  // A number: 0 is ignored; one of the same sign added less than a second
  // ago takes it in.
  void Add(float value, engine::ColorF colour, float stay);
  void Add(const std::string& text, engine::ColorF colour, float stay);

  void Awake() override;
  void OnDisable() override;
  void Update() override;

 private:
  static float Now();
  Entry* Create();
  std::unique_ptr<Entry> NewEntry();
  Entry* AddEntry(engine::ColorF colour, float stay);
  void Pool(size_t index);
  void Limit();

  std::vector<std::unique_ptr<Entry>> mList;
  std::vector<std::unique_ptr<Entry>> mUnused;
  int counter = 0;
};
