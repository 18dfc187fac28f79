#pragma once
// A headless player over fresh temporary folders, for tests that need frames.
#include <memory>

#include "engine/player.h"
#include "support/temp_dir.h"

namespace testing_support {

struct TestPlayer {
  explicit TestPlayer(engine::RuntimePlatform platform = engine::RuntimePlatform::Desktop) {
    engine::PlayerOptions o;
    o.platform = platform;
    o.folders = {dir / "data", dir / "streaming", dir / "persistent"};
    player = std::make_unique<engine::Player>(o);
  }
  engine::Player& operator*() { return *player; }
  engine::Player* operator->() { return player.get(); }

  TempDir dir;
  std::unique_ptr<engine::Player> player;
};

}  // namespace testing_support
