#pragma once
namespace lua {
class State;
}

// `Events`, the event payload classes and the bus's operations.
void RegisterEventClasses(lua::State& state);
