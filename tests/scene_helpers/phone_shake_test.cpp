// The shake listener as frames pass: it compares each frame's sideways
// acceleration with the frame before and ends when the jump passes the threshold.
#include "scene/phone_shake.h"

#include <gtest/gtest.h>

#include "engine/node.h"
#include "support/test_player.h"

using engine::Vec3;

namespace {

// Counts both callbacks: one runs when a shake is found, the other for each reading taken.
struct ShakeTest : ::testing::Test {
  ShakeTest() {
    shake = engine::Node::Create("Phone")->AddComponent<PhoneShake>();
    shake->OnShaked = [this] { ++shaken; };
    shake->OnShakeVec = [this](Vec3) { ++readings; };
  }
  // One frame per value, so neighbouring values are the ones compared.
  void Frames(const std::vector<float>& xs) {
    for (float x : xs) {
      player->input().SetAcceleration({x, 0, -1});
      player.player->Step(1);
    }
  }
  testing_support::TestPlayer player;
  PhoneShake* shake;
  int shaken = 0, readings = 0;
};

// What counts is the signed rise from one reading to the next. The slow tilt ends at 2.5 but
// climbs only 0.5 a frame, below 1.0; going from -3.0 to -1.5 is a rise of 1.5 and counts.
TEST_F(ShakeTest, SequencesOfAccelerations) {
  struct Case {
    const char* what;
    float threshold;
    float atStart;
    std::vector<float> frames;
    int shaken;
    bool stillListening;
  };
  const Case cases[] = {
      {"at rest", 1.5f, 0, {0, 0.1f, -0.1f, 0}, 0, true},
      {"a jolt", 1.5f, 0, {0, 2.0f, 0, 4.0f}, 1, false},
      {"the first reading compares with rest", 1.5f, 2.0f, {}, 1, false},
      {"a slow tilt is no shake", 1.0f, 0, {0.5f, 1.0f, 1.5f, 2.0f, 2.5f}, 0, true},
      {"a jump to the left is no shake", 1.0f, 0, {-3.0f}, 0, true},
      {"back from the left counts", 1.0f, 0, {-3.0f, -1.5f}, 1, false},
  };
  for (const Case& c : cases) {
    shaken = 0;
    // Set before listening starts because StartListenShake takes a reading at once: the case with
    // no frames already shakes, as 2.0 - 0 exceeds 1.5.
    player->input().SetAcceleration({c.atStart, 0, -1});
    shake->StartListenShake(c.threshold);
    Frames(c.frames);
    EXPECT_EQ(shaken, c.shaken) << c.what;
    EXPECT_EQ(shake->listening(), c.stillListening) << c.what;
    // Ends listeners that heard no shake, so the next row starts afresh.
    shake->StopListenShake();
  }
}

TEST_F(ShakeTest, StartingAgainReplacesTheListener) {
  shake->StartListenShake(1.0f);
  shake->StartListenShake(5.0f);
  // Cleared after both starts, which take readings of their own.
  readings = 0;
  // The rises of 2 and 3 would pass the first threshold of 1 but not the second of 5, and two
  // listeners would give more than four readings.
  Frames({0, 2.0f, 0, 3.0f});
  EXPECT_EQ(shaken, 0) << "the new threshold holds";
  EXPECT_EQ(readings, 4) << "one reading per frame: only one listener runs";
  Frames({0, 6.0f});
  EXPECT_EQ(shaken, 1);
  Frames({0, 9.0f});
  EXPECT_EQ(shaken, 1) << "after a shake a new StartListenShake is needed";
  shake->StartListenShake(1.0f);
  Frames({0, 9.0f});
  EXPECT_EQ(shaken, 2);
}

TEST_F(ShakeTest, StoppedListenersAndUnsetCallbacksAreQuiet) {
  shake->StartListenShake(1.0f);
  shake->StopListenShake();
  Frames({0, 5.0f});
  EXPECT_EQ(shaken, 0);
  shake->OnShaked = nullptr;
  shake->OnShakeVec = nullptr;
  shake->StartListenShake(1.0f);
  Frames({0, 5.0f});  // no callbacks set: the shake only ends the listener
  EXPECT_FALSE(shake->listening());
}

}  // namespace
