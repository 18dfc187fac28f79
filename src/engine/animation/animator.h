#pragma once
// The animator plays a controller's state machine on its node: each frame it
// advances the current state (and the one it cross-fades to), evaluates the
// clips' curves onto transform channels and component fields, sends the clip
// events that came due to the node's MessageHandler components, and takes the
// first transition whose conditions hold. When a transition starts, the
// behaviours of the state left hear OnStateExit, then those of the state
// entered hear OnStateEnter.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/component.h"
#include "engine/object.h"

namespace engine {

class Node;

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // whole loops plus the fraction of the current one
  float length = 0;          // seconds of the state's clip
  float speed = 1;
  bool loop = false;
  bool IsName(const std::string& n) const { return n == name; }
};

class Animator final : public Behaviour {
 public:
  const char* TypeName() const override { return "Animator"; }
  Animator();
  ~Animator() override;

  float speed = 1;

  const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return controller_; }
  // Starts the controller's default state with its parameters at their defaults.
  void SetController(std::shared_ptr<RuntimeAnimatorController> controller);

  // Jumps to a state; false (and a log line) when the controller has no such state.
  bool Play(const std::string& state, float normalizedTime = 0);
  bool CrossFade(const std::string& state, float duration);

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool v);
  bool GetBool(const std::string& name) const;
  void SetFloat(const std::string& name, float v);
  float GetFloat(const std::string& name) const;
  void SetInteger(const std::string& name, int v);
  int GetInteger(const std::string& name) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
  AnimatorStateInfo GetNextAnimatorStateInfo() const;
  bool IsInTransition() const { return next_.state >= 0; }

  // One animation step of `dt` scaled seconds (Update calls it with the frame's time).
  void Advance(float dt);
  void Update() override;

 private:
  struct Target;
  struct Binding {
    int target;
    const AnimationCurve* curve;
  };
  struct Playing {
    int state = -1;
    double time = 0;      // seconds in the state
    double previous = 0;  // time at the last evaluation, for events
    bool fresh = true;    // events at time 0 are still due
    std::shared_ptr<AnimationClip> clip;
    std::vector<Binding> bindings;
    std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
  };

  void Enter(Playing& p, int state, double time);
  void Exit(Playing& p);
  void Bind(Playing& p);
  int TargetFor(const CurveBinding& b);
  AnimatorStateInfo InfoOf(const Playing& p) const;
  bool ConditionsHold(const StateTransition& t, const Playing& p) const;
  void ConsumeTriggers(const StateTransition& t);
  void StartTransition(const StateTransition& t);
  // True when it sent any event (whose handlers may have changed anything).
  bool FireEvents(Playing& p);
  void Apply();
  struct TransformBatch;
  void Write(Target& t, float v, TransformBatch& batch);
  int Param(const std::string& name, AnimatorParameterType type, const char* function) const;

  std::shared_ptr<RuntimeAnimatorController> controller_;
  std::vector<float> params_;
  Playing current_, next_;
  float fadeDuration_ = 0, fadeTime_ = 0;
  std::vector<Target> targets_;  // by value, small: one walk over them per frame
  struct TargetKey {
    std::string path, component, property;
  };
  std::vector<TargetKey> targetKeys_;  // what each target is, for binding the next clip
};

}  // namespace engine
