/*
 * Runs tweens through their life and builds the ready-made ones for nodes and UI. Advance takes
 * frame time through the delay into Seek, which turns elapsed time into one eased progress for
 * Apply. A Sequence is itself a Tween whose Apply seeks its children, so a child must not be
 * advanced by the runner as well. The factory functions reach their object through a Handle, link
 * the tween to it and start it with Play.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/tween/tween_runner.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::tween {

// linked_ is kept apart from link_ because an empty handle alone can't tell a tween that never had
// a target from one whose target is gone. Only the second is Dead.
Tween& Tween::SetLink(const Object* target) {
  link_ = target;
  linked_ = target != nullptr;
  return *this;
}

const Object* Tween::link() const { return link_.Get(); }

bool Tween::Dead() const { return linked_ && !link_.Get(); }

// started_ is set first, so a callback that seeks or completes the tween doesn't begin it again.
// Begin runs before onStart_, which therefore finds the tween ready.
void Tween::Start() {
  started_ = true;
  Begin();
  if (onStart_) onStart_();
}

// complete_ is set before the callback, so a Restart made inside it holds: Advance reads the flag
// afterwards and reports the tween as still running.
void Tween::Finish() {
  complete_ = true;
  if (onComplete_) onComplete_();
}

// With complete set, the tween jumps to its end and fires its completion callback before onKill_.
void Tween::Kill(bool complete) {
  if (killed_) return;
  if (complete && !complete_) Complete();
  killed_ = true;
  if (onKill_) onKill_();
}

void Tween::Complete() {
  if (complete_ || killed_ || Dead()) return;
  if (!started_) Start();
  elapsed_ = fullDuration();
  // A yoyo with an even number of loops ends where it began: 2 loops go there and back, so the
  // final progress is 0.
  const bool backwards = loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0;
  Apply(backwards ? 0.0f : 1.0f);
  if (onUpdate_) onUpdate_();
  Finish();
}

void Tween::Restart() {
  elapsed_ = 0;
  lastLoop_ = 0;
  complete_ = false;
  killed_ = false;
  playing_ = true;
  delayLeft_ = delay_;
  // started_ stays set, so Begin isn't run again and the tween replays from the start it first
  // recorded. A path, for example, keeps its measured points.
  if (started_) Apply(0);
}

// Sets the tween to an absolute time, starting it if needed. Advance and Sequence::Apply both move
// tweens through here, and a killed or dead tween ignores the call.
void Tween::Seek(float time) {
  if (killed_ || Dead()) return;
  if (!started_) Start();
  const float full = fullDuration();
  // A negative loops_ means endless, so such a tween never finishes here.
  if (time >= full && loops_ >= 0) {
    if (!complete_) {
      elapsed_ = full;
      const bool backwards = loopType_ == LoopType::Yoyo && loops_ % 2 == 0;
      Apply(backwards ? 0.0f : Evaluate(ease_, 1));
      if (onUpdate_) onUpdate_();
      Finish();
    }
    return;
  }
  // Seeking back before the end reopens a finished tween, which lets a looping sequence replay its
  // children, completion callbacks included.
  complete_ = false;
  elapsed_ = std::max(time, 0.0f);
  if (duration_ <= 0) return;
  const int loop = static_cast<int>(elapsed_ / duration_);
  float local = std::fmod(elapsed_, duration_) / duration_;
  // Odd loops of a yoyo run backwards. With a duration of 2, time 3.5 is loop 1 at 0.75, which
  // becomes 0.25.
  if (loopType_ == LoopType::Yoyo && loop % 2 == 1) local = 1 - local;
  Apply(Evaluate(ease_, local));
  if (onUpdate_) onUpdate_();
  // A jump over several loops fires this once, not once for each loop.
  if (loop > lastLoop_ && onStepComplete_) onStepComplete_();
  lastLoop_ = loop;
}

// Returns false once the tween is finished, killed or dead, and true while it is paused or waiting
// out its delay.
bool Tween::Advance(float dt) {
  if (killed_) return false;
  if (Dead()) {
    Kill();
    return false;
  }
  if (!playing_ || complete_) return !complete_;
  if (!started_) {
    if (delayLeft_ < 0) delayLeft_ = delay_;
    delayLeft_ -= dt;
    if (delayLeft_ > 0) return true;
    // Time left over from the delay goes into the tween: with 0.05 left and a step of 0.08, it
    // starts 0.03 in.
    dt = -delayLeft_;
    Start();
  }
  Seek(elapsed_ + dt);
  return !complete_;
}

void Sequence::Grow(float end) {
  if (end > duration()) SetDuration(end);
}

void Sequence::Place(float at, std::shared_ptr<Tween> t) {
  if (!t) return;
  RemoveFromRunner(t.get());  // the sequence drives it now
  // Paused so that a stray Advance can't move it; Seek doesn't look at playing_ and still works.
  t->Pause();
  Grow(at + t->fullDuration());
  items_.push_back({at, std::move(t), nullptr});
}

Sequence& Sequence::Append(std::shared_ptr<Tween> t) {
  // Remembered for Join. After appending 2 seconds to an empty sequence, a joined tween also
  // starts at 0 and the next Append at 2.
  lastAppend_ = duration();
  Place(lastAppend_, std::move(t));
  return *this;
}

Sequence& Sequence::Join(std::shared_ptr<Tween> t) {
  Place(lastAppend_, std::move(t));
  return *this;
}

Sequence& Sequence::Insert(float at, std::shared_ptr<Tween> t) {
  Place(std::max(at, 0.0f), std::move(t));
  return *this;
}

Sequence& Sequence::AppendCallback(Callback c) { return InsertCallback(duration(), std::move(c)); }

Sequence& Sequence::InsertCallback(float at, Callback c) {
  items_.push_back({std::max(at, 0.0f), nullptr, std::move(c)});
  Grow(at);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  Grow(duration() + std::max(seconds, 0.0f));
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  const float s = std::max(seconds, 0.0f);
  // Items and the Join position shift together, so their spacing is kept.
  for (Item& item : items_) item.at += s;
  lastAppend_ += s;
  SetDuration(duration() + s);
  return *this;
}

void Sequence::Apply(float eased) {
  const float time = eased * duration();
  // Items run in the order they were added, not by their time.
  for (Item& item : items_) {
    if (item.callback) {
      // A callback runs once when the timeline passes its time going forward.
      if (time >= item.at && (time_ < item.at || (time_ == item.at && time_ < 0))) item.callback();
      continue;
    }
    if (time >= item.at || item.tween->elapsed() > 0) {
      // Tweens start when reached; going back (a loop) puts them back too.
      item.tween->Seek(time - item.at);
    }
  }
  time_ = time;
}

std::shared_ptr<Tween> Play(std::shared_ptr<Tween> t) {
  if (t) AddToRunner(t);
  return t;
}

namespace {

// t isn't clamped, so eases that overshoot carry the value past its target.
template <class T>
T LerpValue(T a, T b, float t) {
  return a + (b - a) * t;
}
ColorF LerpColor(ColorF a, ColorF b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

template <class T>
std::shared_ptr<Tween> Make(const Object* link, std::function<T()> get, std::function<void(T)> set, T to, float d,
                            std::function<T(T, T, float)> lerp) {
  auto t = std::make_shared<PropertyTween<T>>(std::move(get), std::move(set), to, d, std::move(lerp));
  t->SetLink(link);
  return Play(t);
}

}  // namespace

Quat Slerp(Quat a, Quat b, float t) {
  float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  // q and -q are the same rotation; flipping b makes the turn take the shorter way.
  if (dot < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    dot = -dot;
  }
  float wa = 1 - t, wb = t;
  // For nearly equal rotations sin(theta) approaches 0, so the plain linear weights are kept
  // instead of dividing by it.
  if (dot < 0.9995f) {
    const float theta = std::acos(std::clamp(dot, -1.0f, 1.0f));
    const float s = std::sin(theta);
    wa = std::sin((1 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
  // Linear weights give a result slightly shorter than a unit quaternion, so it is scaled back.
  const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  return len > 0 ? Quat{q.x / len, q.y / len, q.z / len, q.w / len} : b;
}

std::shared_ptr<Tween> Move(Node* n, Vec3 to, float d) {
  if (!n) return nullptr;
  Handle<Node> h(n);
  return Make<Vec3>(n, [h] { return h.Get() ? h->position() : Vec3{}; },
                    [h](Vec3 v) { if (Node* x = h.Get()) x->SetPosition(v); }, to, d, &LerpValue<Vec3>);
}

std::shared_ptr<Tween> LocalMove(Node* n, Vec3 to, float d) {
  if (!n) return nullptr;
  Handle<Node> h(n);
  return Make<Vec3>(n, [h] { return h.Get() ? h->localPosition() : Vec3{}; },
                    [h](Vec3 v) { if (Node* x = h.Get()) x->SetLocalPosition(v); }, to, d, &LerpValue<Vec3>);
}

std::shared_ptr<Tween> Scale(Node* n, Vec3 to, float d) {
  if (!n) return nullptr;
  Handle<Node> h(n);
  return Make<Vec3>(n, [h] { return h.Get() ? h->localScale() : Vec3{1, 1, 1}; },
                    [h](Vec3 v) { if (Node* x = h.Get()) x->SetLocalScale(v); }, to, d, &LerpValue<Vec3>);
}

// Turns the local rotation. The angles become a quaternion first, so a target beyond half a turn
// is reached the shorter way round and a full turn gives no motion.
std::shared_ptr<Tween> Rotate(Node* n, Vec3 euler, float d) {
  if (!n) return nullptr;
  Handle<Node> h(n);
  return Make<Quat>(n, [h] { return h.Get() ? h->localRotation() : Quat{}; },
                    [h](Quat q) { if (Node* x = h.Get()) x->SetLocalRotation(q); }, Quat::Euler(euler.x, euler.y, euler.z), d,
                    &Slerp);
}

std::shared_ptr<Tween> AnchorPos(ui::RectTransform* rt, Vec2 to, float d) {
  if (!rt) return nullptr;
  Handle<ui::RectTransform> h(rt);
  return Make<Vec2>(rt, [h] { return h.Get() ? h->anchoredPosition() : Vec2{}; },
                    [h](Vec2 v) { if (auto* x = h.Get()) x->SetAnchoredPosition(v); }, to, d, &LerpValue<Vec2>);
}

std::shared_ptr<Tween> Color(ui::Graphic* g, ColorF to, float d) {
  if (!g) return nullptr;
  Handle<ui::Graphic> h(g);
  return Make<ColorF>(g, [h] { return h.Get() ? h->color : ColorF{}; },
                      [h](ColorF c) { if (auto* x = h.Get()) x->color = c; }, to, d, &LerpColor);
}

std::shared_ptr<Tween> Fade(ui::Graphic* g, float alpha, float d) {
  if (!g) return nullptr;
  Handle<ui::Graphic> h(g);
  return Make<float>(g, [h] { return h.Get() ? h->color->a : 0.0f; },
                     [h](float a) { if (auto* x = h.Get()) x->SetAlpha(a); }, alpha, d, &LerpValue<float>);
}

// Fades the tint's alpha and leaves color alone. With no duration the alpha is set at once and
// null returned, so callers must not chain on the result unchecked.
std::shared_ptr<Tween> CrossFadeAlpha(ui::Graphic* g, float alpha, float d, bool ignoreTimeScale) {
  if (!g) return nullptr;
  if (d <= 0) {
    g->SetTintAlpha(alpha);
    return nullptr;
  }
  Handle<ui::Graphic> h(g);
  auto t = Make<float>(g, [h] { return h.Get() ? h->tint->a : 0.0f; },
                       [h](float a) { if (auto* x = h.Get()) x->SetTintAlpha(a); }, alpha, d, &LerpValue<float>);
  t->SetEase(Ease::Linear).SetUpdate(ignoreTimeScale);
  return t;
}

std::shared_ptr<Tween> Fade(ui::CanvasGroup* g, float alpha, float d) {
  if (!g) return nullptr;
  Handle<ui::CanvasGroup> h(g);
  return Make<float>(g, [h] { return h.Get() ? h->alpha : 0.0f; },
                     [h](float a) { if (auto* x = h.Get()) x->alpha = a; }, alpha, d, &LerpValue<float>);
}

// With no link this tween is never Dead, so whatever set refers to must outlive it or the tween
// must be killed first.
std::shared_ptr<Tween> Float(float from, float to, float d, std::function<void(float)> set) {
  return Make<float>(nullptr, [from] { return from; }, std::move(set), to, d, &LerpValue<float>);
}

// The sequence is handed to the runner while still empty; tweens added later are taken off the
// runner by Place.
std::shared_ptr<Sequence> NewSequence() {
  auto s = std::make_shared<Sequence>();
  Play(s);
  return s;
}

int KillTweensOf(const Object* target, bool complete) { return KillLinked(target, complete); }

}  // namespace engine::tween
