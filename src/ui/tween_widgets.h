#pragma once
// Pop tweens for panels, an alpha tween for UI graphics that also reaches
// their children, and a button that replays its tweens on every press.
#include <functional>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/tween/tween.h"
#include "engine/tween/ui_tweener.h"
#include "engine/ui/event_handlers.h"

namespace engine::ui {
class Graphic;
}

struct TweenUtils {
  using Callback = std::function<void()>;
  // From nothing to a slight overshoot (0.16 s) and back to full size (0.08 s);
  // the callback runs once at the end.
  static std::shared_ptr<engine::tween::Tween> TweenOpen(engine::Node* node, Callback callback);
  // A short bump (1 → 1.1 → 1 over 0.16 s) before a panel closes; the callback
  // runs at its end. Null, with an error line, without a node. The alpha
  // flag is accepted for the scripts that pass it and does nothing.
  static std::shared_ptr<engine::tween::Tween> TweenClose(engine::Node* node, Callback callback, bool tweenAlpha = false);
};

class TweenAlphaLumo final : public engine::tween::TweenAlpha {
 public:
  const char* TypeName() const override { return "TweenAlphaLumo"; }
  bool IncludeChildren = false;

  // 1 when the object has no graphic.
  float value() const override;
  // Sets the alpha of the graphic and, with IncludeChildren, of every
  // graphic under the object; the other channels stay.
  void SetValue(float alpha) override;
  float alpha() const { return value(); }
  void SetAlpha(float a) { SetValue(a); }

  // Plays from the current alpha to `alpha`; a duration of 0 or less jumps
  // there and leaves the tweener disabled.
  static TweenAlphaLumo* Begin(engine::Node* node, float duration, float alpha, float delay = 0);

 private:
  void Cache() const;
  mutable bool mCached = false;
  mutable engine::Handle<engine::ui::Graphic> _lumoElement;
  mutable std::vector<engine::Handle<engine::ui::Graphic>> _childrenGraphicElements;
};

class TweenButton final : public engine::Behaviour, public engine::ui::IPointerDownHandler {
 public:
  const char* TypeName() const override { return "TweenButton"; }
  std::vector<engine::Handle<engine::tween::UITweener>> Tweens;  // every tweener on the object when empty

  void Awake() override;
  void OnEnable() override;
  void OnPointerDown(engine::ui::PointerEventData& e) override { OnClickBtn(); }
  void OnClickBtn();
};
