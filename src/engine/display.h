#pragma once
// Where frames are shown. The player polls the display for platform events at
// the start of a frame and hands it the finished frame at the end.
#include <memory>
#include <string>

namespace engine {

class Player;
class FrameRenderer;

class Display {
 public:
  virtual ~Display() = default;
  // Delivers window, key and pointer events to the player.
  virtual void PollEvents(Player& player) = 0;
  // Draws and shows the frame.
  virtual void Present(Player& player) = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // What the frame is drawn with.
  virtual FrameRenderer* renderer() = 0;
};

// An SDL2 window; null (with a log line) when no window can be opened.
std::unique_ptr<Display> OpenWindow(const std::string& title, int width, int height);
// A display in memory (SDL's software renderer): frames are drawn and can be
// read back, no video driver is needed. Null (with a log line) on failure.
std::unique_ptr<Display> OpenHeadless(int width, int height);

}  // namespace engine
