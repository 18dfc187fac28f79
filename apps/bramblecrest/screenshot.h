#pragma once
#include <string>
// Writes the last frame the current player drew as a PNG; false (and a log
// line) when there is no frame or the file cannot be written.
bool WriteScreenshot(const std::string& path);
