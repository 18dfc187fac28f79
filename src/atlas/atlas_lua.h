#pragma once
namespace lua {
class State;
}

// The atlas helpers scripts call, with the texture, sprite and asset types
// they hand around.
void RegisterAtlasClasses(lua::State& state);
