#pragma once
namespace lua {
class State;
}

// The application core's and the utilities' script-visible classes.
void RegisterAppClasses(lua::State& state);
void RegisterUtilityClasses(lua::State& state);
