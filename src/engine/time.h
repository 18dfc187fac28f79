#pragma once
// The frame clock of a player.

namespace engine {

struct Time {
  float deltaTime = 0;          // scaled seconds of the last frame
  float unscaledDeltaTime = 0;  // real seconds of the last frame
  float fixedDeltaTime = 0.02f; // the fixed step
  float timeScale = 1.0f;
  double time = 0;              // scaled seconds since the player started
  double unscaledTime = 0;      // unscaled seconds since the player started
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  long long frameCount = 0;     // frames begun so far
};

}  // namespace engine
