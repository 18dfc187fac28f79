#pragma once
// --screenshot FILE.png: the frame shown at the last frame of the run.
#include <memory>
#include <string>

namespace engine {
class Player;
}

class Screenshot {
 public:
  // With a frame limit the last frame is read as it is drawn (before a window
  // shows it); without one, AfterRun reads the frame left at the end.
  Screenshot(engine::Player& player, std::string path);
  // Writes the screenshot when the run ended before it was taken. False (with
  // a message on stderr) when it could not be written.
  bool AfterRun();

 private:
  struct Result {
    bool taken = false;
    bool written = false;
  };
  engine::Player& player_;
  std::string path_;
  // Shared with the renderer's frame hook, which sets it.
  std::shared_ptr<Result> result_ = std::make_shared<Result>();
};
