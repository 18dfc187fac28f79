#include "composition.h"

#include "app/minimal_boot.h"
#include "services/boot_hooks.h"

void ComposeBoot(BootServices& services) {
  InstallServiceBootHooks(services);
  FillMissingBootServices(services);
}
