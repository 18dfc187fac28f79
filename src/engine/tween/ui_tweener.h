#pragma once
// UI tween components: a value of the node eased between `from` and `to`
// over `duration` after `delay`, once, looping or ping-ponging, played
// forward or back, on unscaled time unless told otherwise. TweenPosition,
// TweenRotation, TweenScale, TweenColor and TweenAlpha share this base;
// widgets derive their own tweeners from it.
#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/tween/ease.h"

namespace engine::tween {

class UITweener : public Behaviour {
 public:
  enum class Style { Once = 0, Loop = 1, PingPong = 2 };
  Style style = Style::Once;
  Ease method = Ease::Linear;
  float duration = 1;
  float delay = 0;
  bool ignoreTimeScale = true;
  int tweenGroup = 0;
  HandlerChain<> onFinished;

  // Linear progress 0..1 and the direction of play.
  float tweenFactor() const { return factor_; }
  void SetTweenFactor(float f);
  bool forward() const { return direction_ > 0; }

  void PlayForward() { Play(true); }
  void PlayReverse() { Play(false); }
  void Play(bool forward);
  void Toggle();
  // Back to the start of the current direction (without playing).
  void ResetToBeginning();
  // Shows the value at a progress.
  void Sample(float factor, bool finished);
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  void Update() override;
  void OnDestroy() override { onFinished.Clear(); }

  // Gets or adds a tweener of type T on the node and plays it forward from
  // its start; with no duration it jumps to its end and stays disabled.
  template <class T>
  static T* Begin(Node* node, float duration, float delay = 0) {
    if (!node) return nullptr;
    T* t = node->GetComponent<T>();
    if (!t) t = node->AddComponent<T>();
    t->duration = duration;
    t->delay = delay;
    t->direction_ = 1;
    t->factor_ = 0;
    t->started_ = false;
    t->waited_ = 0;
    t->SetEnabled(true);
    if (duration <= 0) {
      t->Sample(1, true);
      t->SetEnabled(false);
    }
    return t;
  }

 protected:
  // Sets the value for an eased progress.
  virtual void OnUpdate(float eased, bool finished) = 0;

 private:
  float factor_ = 0;
  float direction_ = 1;
  bool started_ = false;
  float waited_ = 0;
};

class TweenPosition final : public UITweener {
 public:
  const char* TypeName() const override { return "TweenPosition"; }
  Vec3 from, to;
  bool worldSpace = false;
  Vec3 value() const;
  void SetValue(Vec3 v);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

class TweenRotation final : public UITweener {
 public:
  const char* TypeName() const override { return "TweenRotation"; }
  Vec3 from, to;  // Euler angles, degrees
  Quat value() const { return node()->localRotation(); }

 protected:
  void OnUpdate(float f, bool) override;
};

class TweenScale final : public UITweener {
 public:
  const char* TypeName() const override { return "TweenScale"; }
  Vec3 from{1, 1, 1}, to{1, 1, 1};
  Vec3 value() const { return node()->localScale(); }
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float f, bool) override { node()->SetLocalScale(from + (to - from) * f); }
};

// The colour of the node's graphic.
class TweenColor final : public UITweener {
 public:
  const char* TypeName() const override { return "TweenColor"; }
  ColorF from{1, 1, 1, 1}, to{1, 1, 1, 1};
  ColorF value() const;
  void SetValue(ColorF c);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float f, bool) override;
};

// The alpha of the node's canvas group, else of its graphic.
class TweenAlpha : public UITweener {
 public:
  const char* TypeName() const override { return "TweenAlpha"; }
  float from = 1, to = 1;
  virtual float value() const;
  virtual void SetValue(float a);
  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float f, bool) override { SetValue(from + (to - from) * f); }
};

}  // namespace engine::tween
