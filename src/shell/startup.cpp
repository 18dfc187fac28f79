#include "shell/startup.h"

#include "net/login/login_actions.h"
#include "net/login/param_set.h"

void RegisterShellTypes() {
  RegisterLoginActions();
  ParamSet::RegisterTemplateType();
}
