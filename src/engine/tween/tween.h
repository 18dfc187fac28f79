#pragma once
// Tweens: values moved from where they are to a target over a duration with
// an easing, after a delay, looped, on the frame's scaled or unscaled time.
// A tween linked to an engine object dies with it. Sequences place tweens and
// callbacks on one timeline. Tweens are driven by a hidden runner in the
// scene, so tests advance them with Player::Step.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/ease.h"

namespace engine {
class Node;
namespace ui {
class Graphic;
class CanvasGroup;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace engine::tween {

enum class LoopType { Restart = 0, Yoyo = 1 };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  virtual ~Tween() = default;
  using Callback = std::function<void()>;

  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds > 0 ? seconds : 0; return *this; }
  // -1 loops for ever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops == 0 ? 1 : loops; loopType_ = type; return *this; }
  Tween& SetUpdate(bool unscaledTime) { unscaled_ = unscaledTime; return *this; }
  // Kills the tween once the object is destroyed.
  Tween& SetLink(const Object* target);
  Tween& OnStart(Callback c) { onStart_ = std::move(c); return *this; }
  Tween& OnUpdate(Callback c) { onUpdate_ = std::move(c); return *this; }
  Tween& OnStepComplete(Callback c) { onStepComplete_ = std::move(c); return *this; }
  Tween& OnComplete(Callback c) { onComplete_ = std::move(c); return *this; }
  Tween& OnKill(Callback c) { onKill_ = std::move(c); return *this; }

  // Stops it; with `complete` it first jumps to its end (callbacks run).
  void Kill(bool complete = false);
  // Jumps to the end of its last loop.
  void Complete();
  void Pause() { playing_ = false; }
  void Play() { playing_ = true; }
  void Restart();
  bool IsActive() const { return !killed_; }
  bool IsPlaying() const { return playing_ && !killed_ && !complete_; }
  bool IsComplete() const { return complete_; }
  float duration() const { return duration_; }
  // Delay excluded, loops included (infinite loops: one loop).
  float fullDuration() const { return duration_ * static_cast<float>(loops_ < 0 ? 1 : loops_); }
  float elapsed() const { return elapsed_; }
  const Object* link() const;
  bool unscaled() const { return unscaled_; }

  // Moves the tween on by `dt` seconds; false once it is over.
  bool Advance(float dt);
  // Places the tween at a time of its timeline (delay excluded), as a sequence does.
  void Seek(float time);

 protected:
  explicit Tween(float duration) : duration_(duration > 0 ? duration : 0) {}
  // Reads the start values (when the delay has passed).
  virtual void Begin() {}
  // Sets the values for eased progress 0..1 of a loop.
  virtual void Apply(float eased) = 0;
  // Whether what it moves is gone.
  bool Dead() const;
  void SetDuration(float d) { duration_ = d > 0 ? d : 0; }

 private:
  void Start();
  void Finish();

  float duration_;
  float delay_ = 0, delayLeft_ = -1;
  float elapsed_ = 0;
  int loops_ = 1;
  LoopType loopType_ = LoopType::Restart;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false, playing_ = true, started_ = false, complete_ = false, killed_ = false;
  int lastLoop_ = 0;
  bool linked_ = false;
  Handle<Object> link_;
  Callback onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;
};

// A tween of a value read and written through functions.
template <class T>
class PropertyTween final : public Tween {
 public:
  PropertyTween(std::function<T()> get, std::function<void(T)> set, T end, float duration,
                std::function<T(T, T, float)> lerp)
      : Tween(duration), get_(std::move(get)), set_(std::move(set)), end_(end), lerp_(std::move(lerp)) {}

 protected:
  void Begin() override { start_ = get_(); }
  void Apply(float eased) override { set_(lerp_(start_, end_, eased)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{}, end_;
  std::function<T(T, T, float)> lerp_;
};

class Sequence final : public Tween {
 public:
  Sequence() : Tween(0) { SetEase(Ease::Linear); }
  // The tween starts when everything before it ends.
  Sequence& Append(std::shared_ptr<Tween> t);
  // The tween starts with the last appended one.
  Sequence& Join(std::shared_ptr<Tween> t);
  Sequence& Insert(float at, std::shared_ptr<Tween> t);
  Sequence& AppendCallback(Callback c);
  Sequence& InsertCallback(float at, Callback c);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);

 protected:
  void Apply(float eased) override;

 private:
  struct Item {
    float at;
    std::shared_ptr<Tween> tween;
    Callback callback;
  };
  void Place(float at, std::shared_ptr<Tween> t);
  void Grow(float end);
  std::vector<Item> items_;
  float lastAppend_ = 0;
  float time_ = -1;
};

// Starts a tween: the runner of the current scene advances it each frame.
std::shared_ptr<Tween> Play(std::shared_ptr<Tween> t);

// Factories: each plays the tween it makes, linked to its target.
std::shared_ptr<Tween> Move(Node* node, Vec3 to, float duration);
std::shared_ptr<Tween> LocalMove(Node* node, Vec3 to, float duration);
std::shared_ptr<Tween> Scale(Node* node, Vec3 to, float duration);
std::shared_ptr<Tween> Rotate(Node* node, Vec3 eulerDegrees, float duration);
std::shared_ptr<Tween> AnchorPos(ui::RectTransform* rect, Vec2 to, float duration);
std::shared_ptr<Tween> Color(ui::Graphic* graphic, ColorF to, float duration);
std::shared_ptr<Tween> Fade(ui::Graphic* graphic, float alpha, float duration);
std::shared_ptr<Tween> Fade(ui::CanvasGroup* group, float alpha, float duration);
// Fades the graphic's tint linearly, leaving its colour (a script's or a
// control transition's) alone; with no duration the alpha is set at once and
// no tween is made.
std::shared_ptr<Tween> CrossFadeAlpha(ui::Graphic* graphic, float alpha, float duration, bool ignoreTimeScale);
std::shared_ptr<Tween> Float(float from, float to, float duration, std::function<void(float)> set);
std::shared_ptr<Sequence> NewSequence();
// Kills every running tween linked to the object; how many.
int KillTweensOf(const Object* target, bool complete = false);

Quat Slerp(Quat a, Quat b, float t);

}  // namespace engine::tween
