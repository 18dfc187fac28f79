#pragma once
// Boot partners that complete at once, for compositions that lack the real
// updater, asset system, advert service or script host.
#include "app/boot_services.h"

// Fills every empty entry of `services` with a partner that completes at once.
void FillMissingBootServices(BootServices& services);
