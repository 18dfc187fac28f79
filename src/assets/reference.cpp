/*
 * Tracks use by count and by requiring nodes; a request is unused once neither remains.
 */
#include "assets/reference.h"

#include <algorithm>

#include "assets/assets.h"

namespace vesk {

void Reference::Release() {
  refCount -= 1;
  // Only the count is tested here, so a request handed over may still be required by a live node,
  // which IsUnused checks.
  if (refCount <= 0)
    if (auto self = weak_from_this().lock()) Assets::AddToUnusedAsset(std::move(self));
}

bool Reference::IsUnused() {
  // Destroyed objects no longer hold the request.
  std::erase_if(requires_, [](const engine::Handle<engine::Node>& h) { return !h; });
  return refCount <= 0 && requires_.empty();
}

void Reference::Require(engine::Node* node) {
  if (!node) return;
  engine::Handle<engine::Node> h(node);
  if (std::find(requires_.begin(), requires_.end(), h) == requires_.end()) requires_.push_back(h);
}

void Reference::Dequire(engine::Node* node) {
  std::erase(requires_, engine::Handle<engine::Node>(node));
}

}  // namespace vesk
