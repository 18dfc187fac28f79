#pragma once
namespace lua {
class State;
// Tweens, sequences and the UI tween components for scripts.
void RegisterTweenClasses(State& state);
}  // namespace lua
