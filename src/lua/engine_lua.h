#pragma once
namespace lua {
class State;

// The platform types scripts use directly: scene objects and their
// transforms, components, time, input and key codes, the application,
// stored settings and the screen.
void RegisterEngineClasses(State& state);
}  // namespace lua
