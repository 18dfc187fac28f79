#pragma once
// The relays and markers for node templates and for the scripts.
namespace lua {
class State;
}

// Makes the relays, markers and AnimaStateListener loadable from templates and controllers.
void RegisterSceneTypes();
void RegisterSceneRelayClasses(lua::State& state);
