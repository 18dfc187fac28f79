#pragma once
namespace lua {
class State;
}

// Screenshots, the shake detector, range drawing and the transform helpers,
// for scripts; registered after the engine's classes (PhoneShake is a Behaviour).
void RegisterSceneHelperClasses(lua::State& state);
// Makes PhoneShake a component type that templates and AddComponent know.
void RegisterSceneHelperTemplateTypes();
