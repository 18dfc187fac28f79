#pragma once
// Wires the subsystems into the boot: which updater, asset system, advert
// service and script host this player uses.
#include "app/boot_services.h"
#include "dev_options.h"

void ComposeBoot(BootServices& services, const DevOptions& dev = {});
