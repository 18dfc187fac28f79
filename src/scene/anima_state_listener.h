#pragma once
// Attached to states of an animator controller: entering its state sends the
// message "OnEnterAnima" with StateName to the animated node's components
// that handle it, leaving it "OnExitAnima".
#include <string>

#include "engine/animation/animator_controller.h"

class AnimaStateListener final : public engine::StateMachineBehaviour {
 public:
  std::string StateName;
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) override;
  void OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) override;
};
