/*
 * Steps a player with empty options through three frames.
 */
#include <gtest/gtest.h>
#include "engine/player.h"
TEST(Smoke, Runs) { engine::Player p({}); EXPECT_TRUE(p.Step(3)); }
