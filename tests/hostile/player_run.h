#pragma once
// The real player run headless on tests/scripts/hostile/hostile_client.lua
// against a hostile peer, its resident memory sampled while it runs.
#include <string>
#include <vector>

namespace hostile {

struct PlayerRun {
  int status = -1;
  std::string output;     // stdout and stderr
  long idleRssKb = 0;     // when the script announced it was about to start
  long peakRssKb = 0;     // the largest sample after that
  long maxGapMs = -1;     // the longest frame gap the script measured
  std::string logPath;    // bramblecrest.log of the run (its folder is kept until the run is destroyed)
  std::string folder;
  ~PlayerRun();
};

// `mode` and `address` reach the script as BC_HOSTILE_MODE and BC_HOSTILE_ADDR;
// `extra` are more player arguments (e.g. --set LogMaxBytes=...).
PlayerRun RunHostileClient(const std::string& mode, const std::string& address, int busyFrames,
                           const std::vector<std::string>& extra = {});

long RssKb(int pid);

// The sanitizer options for a child whose memory is measured: freed memory
// held in the sanitizer's quarantine is not the program's growth.
std::string MeasuredChildAsanOptions();

}  // namespace hostile
