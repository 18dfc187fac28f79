#pragma once
// Fuzz inputs are meant to be refused: only errors reach the console.
#include "engine/log.h"

inline void QuietLog() {
  static const bool once = (engine::platform_log::SetMinLevel(engine::LogLevel::Error), true);
  (void)once;
}
