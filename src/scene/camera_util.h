#pragma once
// Screenshots for scripts: the frame as shown (scene, HUD, UI and overlay)
// written to a PNG file.
#include <functional>
#include <string>

class CameraUtil {
 public:
  // Reads the whole screen into an 8-bit RGB image and writes it as PNG to
  // `path`, replacing any file there. The folder must exist; on any failure
  // nothing is left at `path` that was not there before, a log line names the
  // path and the reason, and the result is false.
  static bool CaptureScreenToFile(const std::string& path);
  // Waits until the current frame has been drawn, captures it as above,
  // waits one more frame, then calls `done` (when set) with the result.
  static void CaptureScreenToFileAsyns(const std::string& path, std::function<void()> done);
};
