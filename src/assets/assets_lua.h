#pragma once
// The asset package as the scripts see it: the vesk tables (Assets,
// Reference and the requests) and the RefCounter component.
namespace lua {
class State;
}

void RegisterAssetsClasses(lua::State& state);
