#pragma once
namespace lua {
class State;
}

// The UI widgets' script-visible classes.
void RegisterUiClasses(lua::State& state);
