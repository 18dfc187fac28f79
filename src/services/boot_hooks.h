#pragma once
// The platform services' part of the boot: the composition calls this on
// AppMgr::Services() before the host starts.
#include "app/boot_services.h"

void InstallServiceBootHooks(BootServices& services);
