/*
 * Polls the acceleration in a coroutine and ends the listener at the first rise in x above the
 * threshold.
 */
#include "scene/phone_shake.h"

#include "engine/player.h"

void PhoneShake::StartListenShake(float threshold) {
  StopListenShake();
  listener_ = StartRoutine(Listen(threshold));
}

void PhoneShake::StopListenShake() {
  if (listener_) listener_.Stop();
  listener_ = {};
}

// Resumes once per frame; the first frame compares against rest (0).
engine::Routine PhoneShake::Listen(float threshold) {
  float lastX = 0;
  for (;;) {
    engine::Player* player = engine::Player::Current();
    engine::Vec3 acceleration = player ? player->input().acceleration() : engine::Vec3{0, 0, -1};
    if (OnShakeVec) OnShakeVec(acceleration);
    // The difference is signed: with a threshold of 1, going from -0.2 to 1 gives 1.2 and fires.
    if (acceleration.x - lastX > threshold) {
      if (OnShaked) OnShaked();
      co_return;
    }
    lastX = acceleration.x;
    co_await engine::NextFrame{};
  }
}
