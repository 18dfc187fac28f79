#pragma once
// Components that pass engine notices on to script callbacks. Each callback
// is optional: a notice with none assigned does nothing. Every relay lets go
// of its callbacks (and so of the script closures) when it is destroyed.
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/messages.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"

using CollisionAction = engine::Delegate<void(std::shared_ptr<engine::Collision>)>;
using ColliderAction = engine::Delegate<void(engine::Collider*)>;
using TextAction = engine::Delegate<void(std::string)>;
using PlainAction = engine::Delegate<void()>;

class MonoColliderView final : public engine::Behaviour, public engine::PhysicsListener {
 public:
  const char* TypeName() const override { return "MonoColliderView"; }
  CollisionAction OnEnterAction, OnExitAction;
  void OnCollisionEnter(const engine::Collision& c) override;
  void OnCollisionExit(const engine::Collision& c) override;
  void OnDestroy() override;
};

class MonoColliderStayView final : public engine::Behaviour, public engine::PhysicsListener {
 public:
  const char* TypeName() const override { return "MonoColliderStayView"; }
  CollisionAction OnStayAction;
  void OnCollisionStay(const engine::Collision& c) override;
  void OnDestroy() override;
};

class MonoTriggerView final : public engine::Behaviour, public engine::PhysicsListener {
 public:
  const char* TypeName() const override { return "MonoTriggerView"; }
  ColliderAction OnEnterAction, OnExitAction;
  void OnTriggerEnter(engine::Collider* other) override;
  void OnTriggerExit(engine::Collider* other) override;
  void OnDestroy() override;
};

class MonoTriggerStayView final : public engine::Behaviour, public engine::PhysicsListener {
 public:
  const char* TypeName() const override { return "MonoTriggerStayView"; }
  ColliderAction OnStayAction;
  void OnTriggerStay(engine::Collider* other) override;
  void OnDestroy() override;
};

class MonoDelegateView final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "MonoDelegateView"; }
  PlainAction OnAwakeAction, OnStartAction, OnEnableAction, OnDisableAction, OnDestroyAction;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  // Calls OnDestroyAction, then lets go of all five.
  void OnDestroy() override;
};

// Clip events named OnAnimaStart, OnAnimaTrigger and OnAnimaEnd, and the
// state messages OnEnterAnima and OnExitAnima, with their text.
class AnimaEventView final : public engine::Behaviour, public engine::MessageHandler {
 public:
  const char* TypeName() const override { return "AnimaEventView"; }
  TextAction OnAnimaStartAction, OnAnimaTriggerAction, OnAnimaEndAction;
  TextAction OnEnterAnimaAction, OnExitAnimaAction;
  bool OnMessage(std::string_view name, const std::string& argument) override;
  void OnDestroy() override;
};
