/*
 * Watches network reachability: Start stores the first value, and an endless routine compares
 * later samples with it and reports changes.
 */
#include "assets/network_monitor.h"

#include "engine/player.h"

namespace vesk {

void NetworkMonitor::Start() {
  if (auto* player = engine::Player::Current()) reachability_ = player->application().internetReachability();
  StartRoutine(Sample());
}

engine::Routine NetworkMonitor::Sample() {
  for (;;) {
    co_await engine::WaitSeconds{sampleTime, true};
    auto* player = engine::Player::Current();
    if (!player) continue;
    auto now = player->application().internetReachability();
    if (now == reachability_) continue;
    // Stored before the call, so a listener reading reachability() sees the new value.
    reachability_ = now;
    if (listener) listener->OnReachablityChanged(now);
  }
}

}  // namespace vesk
