#pragma once
// Animator controllers: parameters, states with clips and speeds, and
// transitions on triggers, bools, floats, integers and exit times with
// cross-fades (see docs/formats.md, "Animator controllers"). An override
// controller plays the same machine with some clips swapped.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/templates/template_codec.h"

namespace engine {

class Animator;
struct AnimatorStateInfo;

enum class AnimatorParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
  int parameter = -1;  // index into the parameters
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct StateTransition {
  int to = -1;
  bool hasExitTime = false;
  float exitTime = 1;   // normalized time of the source state
  float duration = 0;   // cross-fade, seconds
  std::vector<TransitionCondition> conditions;
};

// Behaviours attached to states: they hear the state being entered, updated and left.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator&, const AnimatorStateInfo&) {}
  virtual void OnStateUpdate(Animator&, const AnimatorStateInfo&) {}
  virtual void OnStateExit(Animator&, const AnimatorStateInfo&) {}
};

// Behaviour types controllers may name, with their fields (read like template fields).
class StateBehaviourRegistry {
 public:
  struct Type {
    std::string name;
    std::function<std::unique_ptr<StateMachineBehaviour>()> make;
    std::vector<TemplateField> fields;
  };
  static StateBehaviourRegistry& Default();
  template <class T, class... F>
  static void Register(const std::string& name, F... fields) {
    Default().types_[name] = Type{name, [] { return std::make_unique<T>(); }, {std::move(fields)...}};
  }
  const Type* Find(const std::string& name) const;

 private:
  std::map<std::string, Type> types_;
};

struct StateBehaviourSpec {
  const StateBehaviourRegistry::Type* type = nullptr;
  std::string fieldsJson;  // read into each new instance
  std::string where;       // for log lines: controller and state
  std::unique_ptr<StateMachineBehaviour> Make() const;
};

struct AnimatorStateDef {
  std::string name;
  std::string clipName;
  std::shared_ptr<AnimationClip> clip;  // null when the clip was missing
  float speed = 1;
  std::vector<StateTransition> transitions;
  std::vector<StateBehaviourSpec> behaviours;
};

class RuntimeAnimatorController {
 public:
  virtual ~RuntimeAnimatorController() = default;
  virtual const std::string& name() const = 0;
  virtual const std::vector<AnimatorParameter>& parameters() const = 0;
  virtual const std::vector<AnimatorStateDef>& states() const = 0;
  virtual const std::vector<StateTransition>& anyStateTransitions() const = 0;
  virtual int defaultState() const = 0;
  // The clip a state plays under this controller.
  virtual std::shared_ptr<AnimationClip> ClipFor(int state) const = 0;
  int FindState(const std::string& name) const;
  int FindParameter(const std::string& name) const;
};

// Finds clips by name when a controller is read (from the same bundle).
using ClipLookup = std::function<std::shared_ptr<AnimationClip>(const std::string& name)>;

class AnimatorController final : public RuntimeAnimatorController {
 public:
  // Null and a log line when the JSON is not a controller. A transition to a
  // missing state, a condition on a missing parameter, an unknown behaviour
  // type or a clip `clips` does not find is logged naming the controller and
  // state and left out; the rest loads.
  static std::shared_ptr<AnimatorController> Parse(const std::string& json, const std::string& name,
                                                   const ClipLookup& clips);

  const std::string& name() const override { return name_; }
  const std::vector<AnimatorParameter>& parameters() const override { return parameters_; }
  const std::vector<AnimatorStateDef>& states() const override { return states_; }
  const std::vector<StateTransition>& anyStateTransitions() const override { return anyState_; }
  int defaultState() const override { return defaultState_; }
  std::shared_ptr<AnimationClip> ClipFor(int state) const override;

 private:
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorStateDef> states_;
  std::vector<StateTransition> anyState_;
  int defaultState_ = -1;
};

class AnimatorOverrideController final : public RuntimeAnimatorController {
 public:
  explicit AnimatorOverrideController(std::shared_ptr<RuntimeAnimatorController> base) : base_(std::move(base)) {}
  // Plays `replacement` wherever the base plays the clip named `original`; null removes the override.
  void SetOverride(const std::string& original, std::shared_ptr<AnimationClip> replacement);
  const std::shared_ptr<RuntimeAnimatorController>& runtimeAnimatorController() const { return base_; }

  const std::string& name() const override { return base_->name(); }
  const std::vector<AnimatorParameter>& parameters() const override { return base_->parameters(); }
  const std::vector<AnimatorStateDef>& states() const override { return base_->states(); }
  const std::vector<StateTransition>& anyStateTransitions() const override { return base_->anyStateTransitions(); }
  int defaultState() const override { return base_->defaultState(); }
  std::shared_ptr<AnimationClip> ClipFor(int state) const override;

 private:
  std::shared_ptr<RuntimeAnimatorController> base_;
  std::map<std::string, std::shared_ptr<AnimationClip>> overrides_;
};

}  // namespace engine
