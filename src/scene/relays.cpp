/*
 * Forwards engine notices to delegates that scripts assign. Collisions arrive by const reference
 * and are copied into a shared_ptr, so a script can keep the copy after the notice ends, while
 * triggers pass the engine's collider pointer on as it is. Animation messages arrive by name and
 * are matched to a delegate first.
 */
#include "scene/relays.h"

namespace {

template <class D, class... A>
void Raise(const D& action, A&&... args) {
  if (action) action(std::forward<A>(args)...);
}

}  // namespace

void MonoColliderView::OnCollisionEnter(const engine::Collision& c) {
  // The delegate is tested before the copy is made, so a collision nobody listens to costs no
  // allocation.
  if (OnEnterAction) OnEnterAction(std::make_shared<engine::Collision>(c));
}
void MonoColliderView::OnCollisionExit(const engine::Collision& c) {
  if (OnExitAction) OnExitAction(std::make_shared<engine::Collision>(c));
}
void MonoColliderView::OnDestroy() {
  OnEnterAction = nullptr;
  OnExitAction = nullptr;
}

void MonoColliderStayView::OnCollisionStay(const engine::Collision& c) {
  if (OnStayAction) OnStayAction(std::make_shared<engine::Collision>(c));
}
void MonoColliderStayView::OnDestroy() { OnStayAction = nullptr; }

void MonoTriggerView::OnTriggerEnter(engine::Collider* other) { Raise(OnEnterAction, other); }
void MonoTriggerView::OnTriggerExit(engine::Collider* other) { Raise(OnExitAction, other); }
void MonoTriggerView::OnDestroy() {
  OnEnterAction = nullptr;
  OnExitAction = nullptr;
}

void MonoTriggerStayView::OnTriggerStay(engine::Collider* other) { Raise(OnStayAction, other); }
void MonoTriggerStayView::OnDestroy() { OnStayAction = nullptr; }

void MonoDelegateView::Awake() { Raise(OnAwakeAction); }
void MonoDelegateView::Start() { Raise(OnStartAction); }
void MonoDelegateView::OnEnable() { Raise(OnEnableAction); }
void MonoDelegateView::OnDisable() { Raise(OnDisableAction); }
void MonoDelegateView::OnDestroy() {
  // Cleared even when the callback fails.
  struct Clear {
    MonoDelegateView* v;
    ~Clear() {
      v->OnAwakeAction = v->OnStartAction = v->OnEnableAction = v->OnDisableAction = v->OnDestroyAction = nullptr;
    }
  } clear{this};
  // The guard above clears the delegates when it leaves scope, so OnDestroyAction is still
  // assigned here and an exception from it cannot skip the clearing.
  Raise(OnDestroyAction);
}

bool AnimaEventView::OnMessage(std::string_view name, const std::string& argument) {
  const TextAction* action = name == "OnAnimaStart"     ? &OnAnimaStartAction
                             : name == "OnAnimaTrigger" ? &OnAnimaTriggerAction
                             : name == "OnAnimaEnd"     ? &OnAnimaEndAction
                             : name == "OnEnterAnima"   ? &OnEnterAnimaAction
                             : name == "OnExitAnima"    ? &OnExitAnimaAction
                                                        : nullptr;
  // False tells the caller that the name is not one of the five; a known name returns true even
  // when its callback is unassigned.
  if (!action) return false;
  Raise(*action, argument);
  return true;
}

void AnimaEventView::OnDestroy() {
  OnAnimaStartAction = OnAnimaTriggerAction = OnAnimaEndAction = nullptr;
  OnEnterAnimaAction = OnExitAnimaAction = nullptr;
}
