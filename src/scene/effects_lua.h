#pragma once
namespace lua {
class State;
}

// The effect components (renderer ordering under canvases, one-shot particle
// delay and renderer settings, effect data) for scripts.
void RegisterSceneEffectClasses(lua::State& state);
// Makes them component types that templates and AddComponent know.
void RegisterSceneEffectTemplateTypes();
