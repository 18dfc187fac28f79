#pragma once
// --screenshot FILE.png: the frame shown at the last frame of the run.
#include <string>

namespace engine {
class Player;
}

// With a frame limit the last frame is read as it is drawn (before a window
// shows it); without one, ScreenshotAfterRun reads the frame left at the end.
void InstallScreenshot(engine::Player& player, const std::string& path);
// Writes the screenshot when the run ended before it was taken. False (with
// a message on stderr) when it could not be written.
bool ScreenshotAfterRun(engine::Player& player, const std::string& path);
