#pragma once
// Key and pointer state of the current frame. Platform events and tests feed
// it through the Inject calls; the player turns them into per-frame state.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

namespace KeyCode {
inline constexpr int Escape = 27;  // Android's Back button arrives as this
inline constexpr int Return = 13;
inline constexpr int Space = 32;
}  // namespace KeyCode

class Input {
 public:
  bool GetKey(int code) const { return held_.count(code) > 0; }
  bool GetKeyDown(int code) const { return down_.count(code) > 0; }
  bool GetKeyUp(int code) const { return up_.count(code) > 0; }
  bool anyKeyDown() const { return !down_.empty(); }

  Vec2 mousePosition() const { return mouse_; }
  bool GetMouseButton(int button) const { return button >= 0 && button < 3 && buttons_[button]; }
  bool GetMouseButtonDown(int button) const { return button >= 0 && button < 3 && buttonsDown_[button]; }
  bool GetMouseButtonUp(int button) const { return button >= 0 && button < 3 && buttonsUp_[button]; }

  // Events delivered before the next frame begins.
  void InjectKey(int code, bool pressed);
  void InjectPointer(Vec2 position);
  void InjectButton(int button, bool pressed);
  // Text typed (UTF-8), for text fields and the overlay's consoles.
  void InjectText(std::string_view utf8);
  // The text typed before this frame began (at most kMaxTextPerFrame bytes).
  const std::string& typedText() const { return text_; }
  static constexpr size_t kMaxTextPerFrame = 256;

  // Called by the player at the start of each frame.
  void BeginFrame();

 private:
  struct Event {
    enum Kind { Key, Move, Button } kind;
    int code;
    bool pressed;
    Vec2 position;
  };
  std::vector<Event> pending_;
  std::string pendingText_, text_;
  std::set<int> held_, down_, up_;
  Vec2 mouse_;
  bool buttons_[3] = {}, buttonsDown_[3] = {}, buttonsUp_[3] = {};
};

}  // namespace engine
