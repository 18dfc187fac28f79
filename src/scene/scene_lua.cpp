/*
 * Registers the relay and marker components twice, for two kinds of use. RegisterSceneTypes enters
 * them in the template registry together with their data fields, while RegisterSceneRelayClasses
 * describes the same components to one Lua state. A new data field that both sides should see
 * needs an entry in each function. Names are given as strings beside the member pointers, so
 * renaming a C++ member leaves the registered name as it was.
 */
#include "scene/scene_lua.h"

#include "engine/animation/animator_controller.h"
#include "engine/templates/node_template.h"
#include "lua/class_builder.h"
#include "scene/anima_state_listener.h"
#include "scene/markers.h"
#include "scene/relays.h"

void RegisterSceneTypes() {
  using engine::Field;
  using engine::TemplateRegistry;
  // The relays list no fields, since all they hold is delegates, which scripts assign at run time
  // through the bindings below.
  TemplateRegistry::Register<MonoColliderView>("MonoColliderView");
  TemplateRegistry::Register<MonoColliderStayView>("MonoColliderStayView");
  TemplateRegistry::Register<MonoTriggerView>("MonoTriggerView");
  TemplateRegistry::Register<MonoTriggerStayView>("MonoTriggerStayView");
  TemplateRegistry::Register<MonoDelegateView>("MonoDelegateView");
  TemplateRegistry::Register<AnimaEventView>("AnimaEventView");
  // Xmin and Ymin are not listed because they are computed from the node's position and these
  // sizes, not stored.
  TemplateRegistry::Register<PhysicsObject>("PhysicsObject", Field("RectWidth", &PhysicsObject::RectWidth),
                                            Field("RectHeight", &PhysicsObject::RectHeight),
                                            Field("Static", &PhysicsObject::Static),
                                            Field("Obstacle", &PhysicsObject::Obstacle),
                                            Field("PathBlock", &PhysicsObject::PathBlock));
  TemplateRegistry::Register<PhysicsScene>("PhysicsScene", Field("RectWidth", &PhysicsScene::RectWidth),
                                           Field("RectHeight", &PhysicsScene::RectHeight));
  // This type goes into the registry for animator state behaviours, not the component one, and has
  // no Lua class below.
  engine::StateBehaviourRegistry::Register<AnimaStateListener>("AnimaStateListener",
                                                               Field("StateName", &AnimaStateListener::StateName));
}

void RegisterSceneRelayClasses(lua::State& state) {
  using B = engine::Behaviour;
  // The member itself is bound, so a script assigns the very delegate the relay tests on each
  // notice.
  lua::ClassBuilder<MonoColliderView>(state, "MonoColliderView")
      .BaseClass<B>()
      .Variable("OnEnterAction", &MonoColliderView::OnEnterAction)
      .Variable("OnExitAction", &MonoColliderView::OnExitAction);
  lua::ClassBuilder<MonoColliderStayView>(state, "MonoColliderStayView")
      .BaseClass<B>()
      .Variable("OnStayAction", &MonoColliderStayView::OnStayAction);
  lua::ClassBuilder<MonoTriggerView>(state, "MonoTriggerView")
      .BaseClass<B>()
      .Variable("OnEnterAction", &MonoTriggerView::OnEnterAction)
      .Variable("OnExitAction", &MonoTriggerView::OnExitAction);
  lua::ClassBuilder<MonoTriggerStayView>(state, "MonoTriggerStayView")
      .BaseClass<B>()
      .Variable("OnStayAction", &MonoTriggerStayView::OnStayAction);
  // A callback assigned after its moment has passed is not called in arrears: OnAwakeAction set
  // after Awake has run stays silent.
  lua::ClassBuilder<MonoDelegateView>(state, "MonoDelegateView")
      .BaseClass<B>()
      .Variable("OnAwakeAction", &MonoDelegateView::OnAwakeAction)
      .Variable("OnStartAction", &MonoDelegateView::OnStartAction)
      .Variable("OnEnableAction", &MonoDelegateView::OnEnableAction)
      .Variable("OnDisableAction", &MonoDelegateView::OnDisableAction)
      .Variable("OnDestroyAction", &MonoDelegateView::OnDestroyAction);
  // Each variable is the message name plus "Action": the message OnAnimaStart reaches
  // OnAnimaStartAction.
  lua::ClassBuilder<AnimaEventView>(state, "AnimaEventView")
      .BaseClass<B>()
      .Variable("OnAnimaStartAction", &AnimaEventView::OnAnimaStartAction)
      .Variable("OnAnimaTriggerAction", &AnimaEventView::OnAnimaTriggerAction)
      .Variable("OnAnimaEndAction", &AnimaEventView::OnAnimaEndAction)
      .Variable("OnEnterAnimaAction", &AnimaEventView::OnEnterAnimaAction)
      .Variable("OnExitAnimaAction", &AnimaEventView::OnExitAnimaAction);
  // Xmin and Ymin are bound to getters and recomputed on each read: at x = 10, RectWidth 4 gives
  // an Xmin of 8, and setting it to 6 gives 7.
  lua::ClassBuilder<PhysicsObject>(state, "PhysicsObject")
      .BaseClass<B>()
      .Variable("RectWidth", &PhysicsObject::RectWidth)
      .Variable("RectHeight", &PhysicsObject::RectHeight)
      .Variable("Static", &PhysicsObject::Static)
      .Variable("Obstacle", &PhysicsObject::Obstacle)
      .Variable("PathBlock", &PhysicsObject::PathBlock)
      .Property("Xmin", &PhysicsObject::Xmin)
      .Property("Ymin", &PhysicsObject::Ymin);
  lua::ClassBuilder<PhysicsScene>(state, "PhysicsScene")
      .BaseClass<B>()
      .Variable("RectWidth", &PhysicsScene::RectWidth)
      .Variable("RectHeight", &PhysicsScene::RectHeight)
      .Property("Xmin", &PhysicsScene::Xmin)
      .Property("Ymin", &PhysicsScene::Ymin);
}
