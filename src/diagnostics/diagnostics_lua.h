#pragma once
// The debug overlays for node templates and for the scripts.
namespace lua {
class State;
}

// Makes the overlay components loadable from node templates.
void RegisterDiagnosticsTypes();
void RegisterDiagnosticsClasses(lua::State& state);
