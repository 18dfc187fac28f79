/*
 * Sets a hook that runs AdHelper::CreateSDK only when called.
 */
#include "services/boot_hooks.h"

#include "services/ad_helper.h"

void InstallServiceBootHooks(BootServices& services) { services.createAdSdk = [] { AdHelper::CreateSDK(); }; }
