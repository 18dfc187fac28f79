#pragma once
namespace lua {
class State;
}

// HUDText for scripts and templates.
void RegisterHudTextClasses(lua::State& state);
void RegisterHudTextTemplateType();
