#include "lua/platform_lua.h"

#include "engine/platform_components.h"

namespace lua {

void RegisterPlatformClasses(State& state) {
  // Scripts add these by name (AddComponent), as templates do.
  engine::RegisterPlatformComponentTypes();
  RegisterRenderClasses(state);
  RegisterParticleClasses(state);
  RegisterAudioClasses(state);
  RegisterPhysics2DClasses(state);
  RegisterNavigationClasses(state);
  RegisterSceneClasses(state);
  RegisterSystemClasses(state);
}

}  // namespace lua
