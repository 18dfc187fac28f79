#pragma once
namespace lua {
class State;
// Colliders, bodies, contact records and the Physics queries for the scripts.
void RegisterPhysicsClasses(State& state);
// Clips, controllers and the Animator for the scripts.
void RegisterAnimationClasses(State& state);
}  // namespace lua
