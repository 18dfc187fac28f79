#include "diagnostics/fps_counter.h"

#include <stdexcept>

FpsCounter::FpsCounter(float interval) : updateInterval(interval) {
  if (!(interval > 0)) throw std::invalid_argument("Update interval is invalid.");
}

// Scaled time does not count: a paused game still has a frame rate.
void FpsCounter::Update(float /*elapsed*/, float realElapsed) {
  frames += 1;
  accumulated += realElapsed;
  timeLeft -= realElapsed;
  if (timeLeft <= 0) {
    CurrentFps = accumulated > 0 ? static_cast<float>(frames) / accumulated : 0;
    frames = 0;
    accumulated = 0;
    timeLeft += updateInterval;
  }
}

void FpsCounter::Reset() {
  frames = 0;
  accumulated = 0;
  timeLeft = 0;
  CurrentFps = 0;
}
