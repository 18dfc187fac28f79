/*
 * Turns animator state changes into messages carrying StateName to the animated node; an animator
 * without a node sends nothing, and the state info is ignored.
 */
#include "scene/anima_state_listener.h"

#include "engine/animation/animator.h"
#include "engine/messages.h"
#include "engine/node.h"

void AnimaStateListener::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (animator.node()) engine::SendMessage(*animator.node(), "OnEnterAnima", StateName);
}

void AnimaStateListener::OnStateExit(engine::Animator& animator, const engine::AnimatorStateInfo&) {
  if (animator.node()) engine::SendMessage(*animator.node(), "OnExitAnima", StateName);
}
