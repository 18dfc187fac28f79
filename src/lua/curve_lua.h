#pragma once
namespace lua {
class State;
// Animation curves for scripts: built from keys, evaluated, and assigned to
// the fields of components that take one (they cross by value).
void RegisterCurveClasses(State& state);
}  // namespace lua
