#pragma once
// The platform types beyond nodes and time that scripts use under their own
// names: rendering (cameras, lights, renderers, materials, settings), audio,
// 2D physics, navigation, scenes and resources, web requests, system
// information and the base-library helpers. See docs/platform-types.md.
#include <stdexcept>

namespace lua {
class State;

// What a per-player accessor gave; a script error when no player is running.
template <class T>
T& Running(T* object) {
  if (!object) throw std::runtime_error("no player is running");
  return *object;
}

void RegisterPlatformClasses(State& state);

// One registration per area, called in this order by RegisterPlatformClasses.
void RegisterRenderClasses(State& state);
void RegisterParticleClasses(State& state);
void RegisterAudioClasses(State& state);
void RegisterPhysics2DClasses(State& state);
void RegisterNavigationClasses(State& state);
void RegisterSceneClasses(State& state);
void RegisterSystemClasses(State& state);
}  // namespace lua
