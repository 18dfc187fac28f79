#pragma once
// Adds and removes a component's overlay drawing on the running player's
// overlay (nothing happens without a player or a display).
#include "engine/delegate.h"

namespace diagnostics {

void AddToOverlay(const engine::Delegate<void()>& draw);
void RemoveFromOverlay(const engine::Delegate<void()>& draw);

}  // namespace diagnostics
