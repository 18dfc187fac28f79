/*
 * Fills the caller's list through CollectActive, then drops disabled lights and those pending
 * destruction.
 */
#include "engine/render/light.h"

#include <algorithm>

#include "engine/render/scene_query.h"

namespace engine {

void Light::GetAllLights(std::vector<Light*>& out) {
  CollectActive(out);
  std::erase_if(out, [](Light* l) { return !l->enabled() || l->destroyPending(); });
}

}  // namespace engine
