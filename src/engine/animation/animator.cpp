/*
 * Plays a controller's states on a node tree. current_ holds the active state and next_ the one
 * being faded in, each with its own clip, clock and curve bindings. Advance moves the clocks,
 * sends clip events, updates behaviours, then finishes a fade or looks for a transition, and last
 * calls Apply to write the sampled values. Bindings point by index into targets_, where clips that
 * drive the same property share an entry, so two clips can be blended. SetController must run
 * before states or parameters can be used.
 */
#include "engine/animation/animator.h"

#include <cmath>

#include "engine/log.h"
#include "engine/messages.h"
#include "engine/node.h"
#include "engine/player.h"
#include "engine/templates/node_template.h"

namespace engine {
namespace {

// Transform channels a curve can drive.
enum Channel { kNone = -1, kPosX, kPosY, kPosZ, kScaleX, kScaleY, kScaleZ, kRotX, kRotY, kRotZ };

int TransformChannel(const std::string& property) {
  // The names stand in the order of Channel, so the index is the channel. TransformBatch also
  // relies on this order, with three axes to each group.
  static const char* kNames[] = {"localPosition.x",    "localPosition.y",    "localPosition.z",
                                 "localScale.x",       "localScale.y",       "localScale.z",
                                 "localEulerAngles.x", "localEulerAngles.y", "localEulerAngles.z"};
  for (int i = 0; i < 9; ++i)
    if (property == kNames[i]) return i;
  return kNone;
}

// The float inside a field: the field itself, or one member of a vector or colour.
float* FloatIn(void* field, const CodecPtr& codec, const std::string& member) {
  auto* f = static_cast<float*>(field);
  if (codec == codecs::Float()) return member.empty() ? f : nullptr;
  // Vectors and colours are addressed as consecutive floats, so "b" of a colour is f + 2. This
  // needs field types whose members lie in the order of these letters.
  const char* members = codec == codecs::Vector2()      ? "xy"
                        : codec == codecs::Vector3()    ? "xyz"
                        : codec == codecs::ColorFloat() ? "rgba"
                                                        : nullptr;
  if (!members || member.size() != 1) return nullptr;
  for (int i = 0; members[i]; ++i)
    if (member[0] == members[i]) return f + i;
  return nullptr;
}

constexpr int kMaxLoopsPerStep = 100;  // events of a clip far shorter than a frame stay bounded

}  // namespace

// One animated property, resolved once and then reused. The handles are there because a node or
// component can be destroyed while the animator lives; `field` points into the owner, so it may be
// touched only while `owner` is alive.
struct Animator::Target {
  Handle<Node> node;
  Handle<Component> owner;  // the component holding `field`
  int channel = kNone;
  float* field = nullptr;
  bool valid = false;
  bool ownNode = false;  // the animator's own node, which lives as long as the animator
  float sum = 0, weight = 0;  // this frame's blend
};

// Defaulted here, after Target is complete, because the list of targets cannot be created or
// destroyed without its definition.
Animator::Animator() = default;
Animator::~Animator() = default;

void Animator::SetController(std::shared_ptr<RuntimeAnimatorController> controller) {
  // The exits come before the controller is replaced, as InfoOf looks up the state in the
  // controller that is still set.
  if (current_.state >= 0) Exit(current_);
  if (next_.state >= 0) Exit(next_);
  current_ = Playing{};
  next_ = Playing{};
  controller_ = std::move(controller);
  // Indices and field addresses belong to the old bindings, so targets and their keys are dropped
  // together; properties are resolved afresh for the new controller.
  targets_.clear();
  targetKeys_.clear();
  params_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters()) params_.push_back(p.defaultValue);
  // Enter comes last because the behaviours it starts receive this animator and may use its
  // parameters.
  Enter(current_, controller_->defaultState(), 0);
}

bool Animator::Play(const std::string& state, float normalizedTime) {
  const int s = controller_ ? controller_->FindState(state) : -1;
  if (s < 0) {
    platform_log::Write(LogLevel::Warning, "Animator.Play on '" + (node() ? node()->name() : std::string()) +
                                               "': no state \"" + state + "\"");
    return false;
  }
  // Play cuts without blending, so a state that was fading in has to be exited as well as the
  // current one.
  if (next_.state >= 0) {
    Exit(next_);
    next_ = Playing{};
  }
  if (current_.state >= 0) Exit(current_);
  const auto clip = controller_->ClipFor(s);
  // normalizedTime is a fraction of the clip: 0.5 in a 4 s clip starts at 2 s. A state without a
  // clip starts at 0.
  Enter(current_, s, clip ? normalizedTime * clip->length : 0);
  return true;
}

bool Animator::CrossFade(const std::string& state, float duration) {
  const int s = controller_ ? controller_->FindState(state) : -1;
  // Play repeats the failed lookup, which logs the warning and returns false.
  if (s < 0) return Play(state);
  StateTransition t;
  t.to = s;
  // A negative duration becomes 0, which StartTransition treats as an immediate switch.
  t.duration = std::max(0.0f, duration);
  StartTransition(t);
  return true;
}

// Finds the parameter's index, which is the same in the controller's list and in params_. The type
// has to match too, so SetFloat on a Bool logs a warning and changes nothing; callers treat -1 as
// "do nothing" or return a zero value.
int Animator::Param(const std::string& name, AnimatorParameterType type, const char* function) const {
  const int i = controller_ ? controller_->FindParameter(name) : -1;
  if (i < 0 || controller_->parameters()[static_cast<size_t>(i)].type != type) {
    platform_log::Write(LogLevel::Warning, std::string("Animator.") + function + " on '" +
                                               (node() ? node()->name() : std::string()) + "': no parameter \"" + name +
                                               "\" of that type");
    return -1;
  }
  return i;
}

void Animator::SetTrigger(const std::string& name) {
  if (int i = Param(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) params_[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(const std::string& name) {
  if (int i = Param(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) params_[static_cast<size_t>(i)] = 0;
}
void Animator::SetBool(const std::string& name, bool v) {
  if (int i = Param(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) params_[static_cast<size_t>(i)] = v ? 1 : 0;
}
bool Animator::GetBool(const std::string& name) const {
  int i = Param(name, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && params_[static_cast<size_t>(i)] != 0;
}
void Animator::SetFloat(const std::string& name, float v) {
  if (int i = Param(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) params_[static_cast<size_t>(i)] = v;
}
float Animator::GetFloat(const std::string& name) const {
  int i = Param(name, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? params_[static_cast<size_t>(i)] : 0;
}
// Integers share the float storage of the other parameters, which is exact up to 16777216 either
// way from zero.
void Animator::SetInteger(const std::string& name, int v) {
  if (int i = Param(name, AnimatorParameterType::Int, "SetInteger"); i >= 0)
    params_[static_cast<size_t>(i)] = static_cast<float>(v);
}
int Animator::GetInteger(const std::string& name) const {
  int i = Param(name, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? static_cast<int>(params_[static_cast<size_t>(i)]) : 0;
}

AnimatorStateInfo Animator::InfoOf(const Playing& p) const {
  AnimatorStateInfo info;
  if (!controller_ || p.state < 0) return info;
  const AnimatorStateDef& def = controller_->states()[static_cast<size_t>(p.state)];
  info.name = def.name;
  info.speed = def.speed;
  if (p.clip) {
    info.length = p.clip->length;
    info.loop = p.clip->loop;
    // The time is not wrapped: 10 s into a 4 s clip gives 2.5, halfway through the third pass.
    // Exit times are compared with this value.
    info.normalizedTime = p.clip->length > 0 ? static_cast<float>(p.time / p.clip->length) : 0;
  }
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const { return InfoOf(current_); }
AnimatorStateInfo Animator::GetNextAnimatorStateInfo() const { return InfoOf(next_); }

// Resets the slot and fills in state, clock, clip and bindings before any behaviour is told, so
// OnStateEnter sees complete information. Behaviours are made anew on each entry and keep nothing
// from an earlier one.
void Animator::Enter(Playing& p, int state, double time) {
  p = Playing{};
  p.state = state;
  // Equal times make the first event step begin at the starting point, not at 0.
  p.time = p.previous = time;
  p.clip = controller_->ClipFor(state);
  Bind(p);
  for (const StateBehaviourSpec& spec : controller_->states()[static_cast<size_t>(state)].behaviours)
    p.behaviours.push_back(spec.Make());
  const AnimatorStateInfo info = InfoOf(p);
  for (auto& b : p.behaviours) b->OnStateEnter(*this, info);
}

void Animator::Exit(Playing& p) {
  const AnimatorStateInfo info = InfoOf(p);
  for (auto& b : p.behaviours) b->OnStateExit(*this, info);
  // Clearing the list makes a second Exit on the same slot harmless; StartTransition relies on
  // this when it interrupts a fade.
  p.behaviours.clear();
}

void Animator::Bind(Playing& p) {
  p.bindings.clear();
  if (!p.clip) return;
  // The binding keeps a pointer into the clip's curves, which stays valid because the slot shares
  // ownership of the clip.
  for (const CurveBinding& b : p.clip->curves) p.bindings.push_back({TargetFor(b), &b.curve});
}

// Returns the index of an existing target for the same path, component and property, or resolves a
// new one. Failures are stored as well, with `valid` false, so a missing node is reported once and
// is not searched for again until the controller is set anew.
int Animator::TargetFor(const CurveBinding& b) {
  for (size_t i = 0; i < targetKeys_.size(); ++i)
    if (targetKeys_[i].path == b.path && targetKeys_[i].component == b.component && targetKeys_[i].property == b.property)
      return static_cast<int>(i);
  Target target;
  Target* t = &target;
  Node* n = b.path.empty() ? node() : node()->FindChild(b.path);
  std::string problem;
  if (!n) {
    problem = "no node \"" + b.path + "\" below it";
  } else if (b.component == "Transform") {
    t->channel = TransformChannel(b.property);
    if (t->channel == kNone) problem = "Transform has no animatable \"" + b.property + "\"";
  } else {
    const TemplateRegistry::ComponentType* type = TemplateRegistry::Default().Find(b.component);
    Component* owner = nullptr;
    for (size_t i = 0; n && i < n->componentCount() && !owner; ++i)
      if (std::string(n->GetComponentAt(i)->TypeName()) == b.component) owner = n->GetComponentAt(i);
    // "color.r" splits into field "color" and member "r"; "alpha" has no dot, so the whole text is
    // the field and the member stays empty.
    const size_t dot = b.property.find('.');
    const std::string fieldName = b.property.substr(0, dot);
    const std::string member = dot == std::string::npos ? "" : b.property.substr(dot + 1);
    if (!type || !owner) {
      problem = "no " + b.component + " on \"" + n->name() + "\"";
    } else {
      for (const TemplateField& f : type->fields)
        if (f.name == fieldName) t->field = FloatIn(f.address(type->self(owner), f.member.get()), f.codec, member);
      if (!t->field) problem = b.component + " has no number field \"" + b.property + "\"";
      t->owner = owner;
    }
  }
  t->node = n;
  t->ownNode = n == node();
  t->valid = problem.empty();
  if (!problem.empty())
    platform_log::Write(LogLevel::Warning, "Animator on '" + node()->name() + "': a curve is left out: " + problem);
  // Both lists grow together, so an index found in targetKeys_ is also right for targets_.
  targets_.push_back(std::move(target));
  targetKeys_.push_back({b.path, b.component, b.property});
  return static_cast<int>(targets_.size() - 1);
}

// All conditions must hold, so a transition with no conditions and no exit time is taken at once.
// An exit time of 0.75 on a 2 s clip is reached at 1.5 s and, as the time does not wrap, stays
// reached in later loops.
bool Animator::ConditionsHold(const StateTransition& t, const Playing& p) const {
  if (t.hasExitTime && InfoOf(p).normalizedTime < t.exitTime) return false;
  for (const TransitionCondition& c : t.conditions) {
    const float v = params_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v != 0; break;
      case ConditionMode::IfNot: ok = v == 0; break;
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Resets the triggers that the transition tests, so that one SetTrigger does not set off a second
// transition.
void Animator::ConsumeTriggers(const StateTransition& t) {
  for (const TransitionCondition& c : t.conditions)
    if (controller_->parameters()[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
      params_[static_cast<size_t>(c.parameter)] = 0;
}

void Animator::StartTransition(const StateTransition& t) {
  ConsumeTriggers(t);
  if (next_.state >= 0) {  // a fade under way is cut short: its target becomes the source
    // The old source was already exited when its fade began, so its behaviour list is empty and
    // they are not told twice.
    Exit(current_);
    current_ = std::move(next_);
    next_ = Playing{};
  }
  // The state being left gets its exit now, at the start of the fade, but its slot stays in place
  // so its clip still counts in the blend.
  Exit(current_);
  Enter(next_, t.to, 0);
  fadeDuration_ = t.duration;
  fadeTime_ = 0;
  // With no duration the new state takes over immediately, and Apply sees a single clip.
  if (t.duration <= 0) {
    current_ = std::move(next_);
    next_ = Playing{};
  }
}

// Sends the events between the previous clock value and the present one. The start is excluded, so
// an event exactly at a step's end is not sent again by the next step; the first step after Enter
// includes it, so an event at 0 is not lost. Returns whether anything was sent, which tells
// Advance to check that the animator still exists.
bool Animator::FireEvents(Playing& p) {
  const double from = p.previous, to = p.time;
  const bool fresh = p.fresh;
  // The slot is brought up to date before any handler runs, because a handler may call Play and
  // refill it.
  p.previous = p.time;
  p.fresh = false;
  // Time running backwards, as with a negative speed, sends no events.
  if (!p.clip || p.clip->events.empty() || to < from) return false;
  const std::shared_ptr<AnimationClip> keep = p.clip;  // a handler may swap the controller
  const AnimationClip& clip = *keep;
  Handle<Animator> self(this);
  bool sent = false;
  auto due = [&](double t) { return (fresh ? t >= from : t > from) && t <= to; };
  auto send = [&](const AnimationEvent& e) {
    // The handle needs checking only after a first message, since it is a handler that could have
    // destroyed the animator.
    if (Node* n = !sent || self ? node() : nullptr) SendMessage(*n, e.functionName, e.stringParameter);
    sent = true;
  };
  if (!clip.loop || clip.length <= 0) {
    for (const AnimationEvent& e : clip.events)
      if (due(e.time)) send(e);
    return sent;
  }
  const double len = clip.length;
  // Events are placed on the unwrapped clock at k * length + time. With length 2, an event at 0.5
  // and a step from 3.9 to 4.6, passes 1 and 2 give 2.5 and 4.5, and only 4.5 is sent.
  long long k0 = static_cast<long long>(std::floor(from / len));
  const long long k1 = static_cast<long long>(std::floor(to / len));
  // When a step spans too many passes, the oldest ones are skipped.
  k0 = std::max(k0, k1 - kMaxLoopsPerStep);
  for (long long k = k0; k <= k1 && (!sent || self); ++k)
    for (const AnimationEvent& e : clip.events)
      if (e.time < len && due(static_cast<double>(k) * len + e.time)) send(e);
  return sent;
}

// Transform channels of one node are written together. Rotation is set from
// the angles the clips give; axes no curve animates read 0.
struct Animator::TransformBatch {
  Node* node = nullptr;
  Vec3 position, scale, euler;
  bool movePosition = false, moveScale = false, rotate = false;

  void Set(Node* n, int channel, float v) {
    if (n != node) {
      Flush();
      node = n;
      // Starting from the node's present values lets axes without a curve keep their position and
      // scale.
      position = n->localPosition();
      scale = n->localScale();
      euler = {};
    }
    if (channel <= kPosZ) {
      (&position.x)[channel - kPosX] = v;
      movePosition = true;
    } else if (channel <= kScaleZ) {
      (&scale.x)[channel - kScaleX] = v;
      moveScale = true;
    } else {
      (&euler.x)[channel - kRotX] = v;
      rotate = true;
    }
  }
  // Writes only the groups that were set, then clears the flags so that nothing is written twice.
  // Set flushes when the node changes, but the last node depends on the caller's final Flush.
  void Flush() {
    if (!node) return;
    if (movePosition) node->SetLocalPosition(position);
    if (moveScale) node->SetLocalScale(scale);
    if (rotate) node->SetLocalRotation(Quat::Euler(euler.x, euler.y, euler.z));
    movePosition = moveScale = rotate = false;
  }
};

void Animator::Write(Target& t, float v, TransformBatch& batch) {
  if (!t.valid) return;
  if (t.channel != kNone) {
    // A node that has been destroyed gives null here and its curves are skipped; the animator's
    // own node needs no handle.
    if (Node* n = t.ownNode ? node() : t.node.Get()) batch.Set(n, t.channel, v);
  } else if (t.owner && *t.field != v) {
    *t.field = v;  // a field's storage: the node is told here
    if (Node* n = t.owner->node()) n->NotifyChanged();
  }
}

void Animator::Apply() {
  TransformBatch batch;
  if (next_.state < 0) {  // one clip: its values go straight to their targets
    if (current_.clip) {
      const float t = current_.clip->ClipTime(current_.time);
      for (const Binding& b : current_.bindings) Write(targets_[static_cast<size_t>(b.target)], b.curve->Evaluate(t), batch);
    }
    batch.Flush();
    return;
  }
  for (Target& t : targets_) t.sum = t.weight = 0;
  // 0.1 s into a 0.4 s fade gives 0.25, so the current clip weighs 0.75 and the next one 0.25.
  const float fade = fadeDuration_ > 0 ? std::min(1.0f, fadeTime_ / fadeDuration_) : 0.0f;
  auto add = [&](const Playing& p, float w) {
    if (!p.clip || w <= 0) return;
    const float t = p.clip->ClipTime(p.time);
    for (const Binding& b : p.bindings) {
      Target& target = targets_[static_cast<size_t>(b.target)];
      target.sum += w * b.curve->Evaluate(t);
      target.weight += w;
    }
  };
  add(current_, 1.0f - fade);
  add(next_, fade);
  // Dividing by the weight gives a property that just one clip drives its full value: 0.8 at
  // weight 0.25 sums to 0.2, and 0.2 / 0.25 is 0.8 again. Targets no clip touched have weight 0
  // and are left alone.
  for (Target& t : targets_)
    if (t.weight > 0) Write(t, t.sum / t.weight, batch);
  batch.Flush();
}

void Animator::Advance(float dt) {
  if (!controller_ || current_.state < 0) return;
  const auto& states = controller_->states();
  const double step = static_cast<double>(dt) * speed;
  // Both clocks run during a fade, each at its own state's speed, so the outgoing clip keeps
  // moving while it fades.
  current_.time += step * states[static_cast<size_t>(current_.state)].speed;
  if (next_.state >= 0) next_.time += step * states[static_cast<size_t>(next_.state)].speed;
  Handle<Animator> self(this);
  bool sent = FireEvents(current_);
  if (next_.state >= 0) sent = FireEvents(next_) || sent;
  if (sent && !self) return;  // a handler destroyed the animator
  // During a fade this list is empty, as Exit cleared it; the incoming state's updates begin once
  // it has become current_.
  for (auto& b : current_.behaviours) b->OnStateUpdate(*this, InfoOf(current_));
  if (next_.state >= 0) {
    // The fade follows the animator's speed but not the states' speeds: at speed 2, a 0.4 s fade
    // takes 0.2 s of frame time.
    fadeTime_ += static_cast<float>(step);
    if (fadeTime_ >= fadeDuration_) {
      current_ = std::move(next_);
      next_ = Playing{};
    }
  } else {
    // Transitions are looked for only when no fade is running, so a trigger set during one waits.
    // Transitions from any state come before the state's own, and the first match in list order
    // wins; those leading to the current state are passed over, so it does not restart itself each
    // frame.
    const StateTransition* chosen = nullptr;
    for (const StateTransition& t : controller_->anyStateTransitions())
      if (t.to != current_.state && ConditionsHold(t, current_)) {
        chosen = &t;
        break;
      }
    if (!chosen)
      for (const StateTransition& t : states[static_cast<size_t>(current_.state)].transitions)
        if (ConditionsHold(t, current_)) {
          chosen = &t;
          break;
        }
    if (chosen) StartTransition(*chosen);
  }
  // Writing comes last so the values reflect a switch made in this same step. A fade that has just
  // begun is at weight 0 and still shows the outgoing clip alone.
  Apply();
}

void Animator::Update() {
  if (Player* p = Player::Current()) Advance(p->time().deltaTime);
}

}  // namespace engine
