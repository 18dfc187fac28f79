/*
 * Gives the held request to the asset system, then drops it.
 */
#include "assets/ref_counter.h"

#include "assets/assets.h"

namespace vesk {

void RefCounter::OnDestroy() {
  Assets::UnloadAsset(_assetRequest);
  _assetRequest.reset();
}

}  // namespace vesk
