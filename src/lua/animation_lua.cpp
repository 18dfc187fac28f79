/*
 * Exposes the animation types to Lua: clips, controllers, state snapshots and the animator
 * component. A script parses clips, passes them by name to the controller parser, may wrap the
 * result in an override controller, and assigns either kind to an Animator, which it then drives
 * through states and parameters. RuntimeAnimatorController is registered ahead of the two
 * controller classes that name it as their base.
 */
#include <map>

#include "engine/animation/animator.h"
#include "lua/class_builder.h"
#include "lua/physics_lua.h"

namespace lua {

void RegisterAnimationClasses(State& s) {
  using engine::AnimationClip;
  using engine::Animator;
  // Clips come from Parse, and their fields can be read but not assigned by scripts.
  ClassBuilder<AnimationClip>(s, "AnimationClip")
      .StaticFunction("Parse", &AnimationClip::Parse)
      .ReadOnly("name", &AnimationClip::name)
      .ReadOnly("length", &AnimationClip::length)
      .ReadOnly("loop", &AnimationClip::loop);
  ClassBuilder<engine::RuntimeAnimatorController>(s, "RuntimeAnimatorController")
      .Property("name", [](engine::RuntimeAnimatorController& c) { return c.name(); });
  ClassBuilder<engine::AnimatorController>(s, "AnimatorController")
      .BaseClass<engine::RuntimeAnimatorController>()
      // Parse(text, name, {clipName = clip, ...}): clips the controller names come from the table.
      .StaticFunction("Parse", [](const std::string& text, const std::string& name,
                                  std::optional<std::map<std::string, std::shared_ptr<AnimationClip>>> clips) {
        // The lookup captures the table by reference, and the table lives only for this call, so
        // the lookup must not be kept after Parse returns.
        return engine::AnimatorController::Parse(text, name, [&clips](const std::string& clip) {
          // With no table, each clip name resolves to null. With {Idle = a}, "Idle" gives a and
          // "Run" gives null, so a missing clip is reported to the parser as a null pointer, not
          // as an error here.
          if (!clips) return std::shared_ptr<AnimationClip>();
          auto it = clips->find(clip);
          return it == clips->end() ? nullptr : it->second;
        });
      });
  ClassBuilder<engine::AnimatorOverrideController>(s, "AnimatorOverrideController")
      .BaseClass<engine::RuntimeAnimatorController>()
      .New([](std::shared_ptr<engine::RuntimeAnimatorController> base) {
        // Checked before construction, so a nil base raises an error and no override controller
        // without a base is made from Lua. The base is then readable but has no setter here.
        if (!base) throw std::invalid_argument("an override controller needs the controller it overrides");
        return std::make_shared<engine::AnimatorOverrideController>(std::move(base));
      })
      .Function("SetOverride", &engine::AnimatorOverrideController::SetOverride)
      .Property("runtimeAnimatorController", &engine::AnimatorOverrideController::runtimeAnimatorController);
  // Scripts get these values read-only; changing playback goes through the Animator below.
  ClassBuilder<engine::AnimatorStateInfo>(s, "AnimatorStateInfo")
      .ReadOnly("name", &engine::AnimatorStateInfo::name)
      .ReadOnly("normalizedTime", &engine::AnimatorStateInfo::normalizedTime)
      .ReadOnly("length", &engine::AnimatorStateInfo::length)
      .ReadOnly("speed", &engine::AnimatorStateInfo::speed)
      .ReadOnly("loop", &engine::AnimatorStateInfo::loop)
      .Function("IsName", &engine::AnimatorStateInfo::IsName);
  // Assigning runtimeAnimatorController calls SetController, while speed is a plain read-write
  // field.
  ClassBuilder<Animator>(s, "Animator")
      .BaseClass<engine::Behaviour>()
      .Variable("speed", &Animator::speed)
      .Property("runtimeAnimatorController", &Animator::runtimeAnimatorController, &Animator::SetController)
      .Method("Play", [](Animator& a, const std::string& state, std::optional<float> t) {
        // The time may be left out in Lua: Play("Run") becomes Play("Run", 0).
        return a.Play(state, t.value_or(0));
      })
      .Function("CrossFade", &Animator::CrossFade)
      .Function("SetTrigger", &Animator::SetTrigger)
      .Function("ResetTrigger", &Animator::ResetTrigger)
      .Function("SetBool", &Animator::SetBool)
      .Function("GetBool", &Animator::GetBool)
      .Function("SetFloat", &Animator::SetFloat)
      .Function("GetFloat", &Animator::GetFloat)
      .Function("SetInteger", &Animator::SetInteger)
      .Function("GetInteger", &Animator::GetInteger)
      .Function("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo)
      .Function("GetNextAnimatorStateInfo", &Animator::GetNextAnimatorStateInfo)
      .Function("IsInTransition", &Animator::IsInTransition);
}

}  // namespace lua
