#pragma once
namespace lua {
class State;
}

// HUDSystem, HudTitleAttribute (with its Effect), HUDAlignType and the
// title-type numbers for the scripts.
void RegisterHudClasses(lua::State& state);
