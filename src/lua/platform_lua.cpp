#include "lua/platform_lua.h"

namespace lua {

void RegisterPlatformClasses(State& state) {
  RegisterRenderClasses(state);
  RegisterAudioClasses(state);
  RegisterPhysics2DClasses(state);
  RegisterNavigationClasses(state);
  RegisterSceneClasses(state);
  RegisterSystemClasses(state);
}

}  // namespace lua
