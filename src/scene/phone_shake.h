#pragma once
// Tells scripts when the device is shaken: a jump of the sideways
// acceleration between two frames above a threshold.
#include "engine/component.h"
#include "engine/delegate.h"
#include "engine/math.h"

class PhoneShake final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "PhoneShake"; }

  // Called every frame of a listener with the acceleration read.
  engine::Delegate<void(engine::Vec3)> OnShakeVec;
  // Called once when a shake is seen; the listener then ends.
  engine::Delegate<void()> OnShaked;

  // Stops a running listener, then starts a new one with this threshold (g).
  void StartListenShake(float threshold);
  void StopListenShake();
  bool listening() const { return listener_ && !listener_.done(); }

 private:
  engine::Routine Listen(float threshold);
  engine::RoutineHandle listener_;
};
