#pragma once
// Frame rate over an interval of real time: reports frames per second of
// the frames since the last report, once per interval. A new counter reports
// at its first update.
class FpsCounter {
 public:
  // An interval of 0 or less is refused with "Update interval is invalid.".
  explicit FpsCounter(float updateInterval);

  void Update(float elapsed, float realElapsed);
  void Reset();

  float CurrentFps = 0;
  float accumulated = 0;  // real seconds since the last report
  int frames = 0;         // frames since the last report
  float timeLeft = 0;     // real seconds until the next report
  float updateInterval;
};
