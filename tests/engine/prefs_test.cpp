#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "engine/prefs.h"
#include "support/temp_dir.h"

using testing_support::TempDir;

TEST(Prefs, ValuesRoundTripThroughTheFile) {
  TempDir dir;
  {
    engine::Prefs p(dir / "prefs.json");
    p.SetInt("i", 7);
    p.SetFloat("f", 1.0f);
    p.SetString("s", "中文 text");
    EXPECT_TRUE(p.Save());
  }
  engine::Prefs q(dir / "prefs.json");
  EXPECT_EQ(q.GetInt("i"), 7);
  EXPECT_FLOAT_EQ(q.GetFloat("f"), 1.0f);
  EXPECT_EQ(q.GetInt("f", -1), -1) << "a float is not an int";
  EXPECT_EQ(q.GetString("s"), "中文 text");
  EXPECT_EQ(q.GetString("absent", "def"), "def");
  EXPECT_FALSE(q.HasKey("absent"));
}

TEST(Prefs, ABrokenFileStartsEmptyAndIsKeptAside) {
  TempDir dir;
  testing_support::WriteFile(dir / "prefs.json", "{not json");
  engine::Prefs p(dir / "prefs.json");
  EXPECT_FALSE(p.HasKey("x"));
  EXPECT_EQ(testing_support::ReadFile(dir / "prefs.json.corrupt"), "{not json");
}

// A child keeps saving a counter; the parent kills it at random moments. What
// is on disk must always parse and hold a value the child saved.
TEST(Prefs, SurvivesKillNineAtAnyMoment) {
  TempDir dir;
  const std::string path = dir / "prefs.json";
  std::mt19937 rng(12345);
  int lastSeen = -1;
  for (int round = 0; round < 25; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      engine::Prefs p(path);
      int start = p.GetInt("counter", 0);
      for (int i = start + 1;; ++i) {
        p.SetInt("counter", i);
        p.SetString("pad", std::string(2000, static_cast<char>('a' + i % 26)));
        p.Save();
      }
    }
    // The first round lets the child save once (a slow, loaded machine may
    // take long to start it); later rounds kill at random moments.
    if (round == 0)
      for (int wait = 0; wait < 5000 && !std::filesystem::exists(path); ++wait) usleep(1000);
    usleep(std::uniform_int_distribution<int>(500, 8000)(rng));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    engine::Prefs check(path);
    if (round > 0 || check.HasKey("counter")) {
      ASSERT_TRUE(check.HasKey("counter")) << "round " << round;
      int v = check.GetInt("counter");
      EXPECT_GE(v, lastSeen);
      EXPECT_EQ(check.GetString("pad").size(), 2000u);
      lastSeen = v;
    }
  }
  EXPECT_GT(lastSeen, 0);
}
