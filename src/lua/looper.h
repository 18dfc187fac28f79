#pragma once
// The looper: a behaviour that forwards frame ticks to the scripts' globals
// Update(deltaTime, unscaledDeltaTime), LateUpdate() and FixedUpdate(fixedDeltaTime),
// each only when the script defines it. Closing the state makes it idle. An
// error that repeats every frame is logged once in full, then as a count.
#include <memory>

#include "engine/component.h"
#include "lua/repeat_filter.h"
#include "lua/state.h"

namespace lua {

class Looper : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "LuaLooper"; }
  void Bind(State& state) { life_ = state.life(); }
  // The state it ticks (its L is null once closed); the debug console evaluates there.
  const std::shared_ptr<Life>& life() const { return life_; }

  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;

 private:
  std::shared_ptr<Life> life_;
  RepeatFilter updateErrors_{"Update"}, lateUpdateErrors_{"LateUpdate"}, fixedUpdateErrors_{"FixedUpdate"};
};

}  // namespace lua
