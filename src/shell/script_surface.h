#pragma once
// The whole script surface and the script host's place in the boot. This is
// the one library that sees every subsystem: it registers their classes in
// the documented order and hands the asset system's Lua bundles to the host.
#include "app/boot_services.h"

namespace lua {
class State;
}

// Registers every script-visible class: application utilities, application
// core, network, device and save utilities, adverts and analytics, then the
// platform types, then the asset package.
void RegisterScriptSurface(lua::State& state);

// The boot's script host becomes the Lua host over the asset system's bundles.
void InstallScriptHost(BootServices& services);
