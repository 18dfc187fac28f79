#pragma once
// The small widgets (message box, tweens, screen adapters, follower) for
// scripts and templates.
namespace lua {
class State;
}

void RegisterSmallWidgetClasses(lua::State& state);
void RegisterSmallWidgetTemplateTypes();
