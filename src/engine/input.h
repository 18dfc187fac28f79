#pragma once
// Key and pointer state of the current frame. Platform events and tests feed
// it through the Inject calls; the player turns them into per-frame state.
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

namespace KeyCode {
inline constexpr int Escape = 27;  // Android's Back button arrives as this
inline constexpr int Return = 13;
inline constexpr int Space = 32;
inline constexpr int Backspace = 8;
inline constexpr int Tab = 9;
inline constexpr int Delete = 127;
// The platform's codes for keys without a character.
inline constexpr int RightArrow = 0x4000004F;
inline constexpr int LeftArrow = 0x40000050;
inline constexpr int Home = 0x4000004A;
inline constexpr int End = 0x4000004D;
}  // namespace KeyCode

class Input {
 public:
  bool GetKey(int code) const { return held_.count(code) > 0; }
  bool GetKeyDown(int code) const { return down_.count(code) > 0; }
  bool GetKeyUp(int code) const { return up_.count(code) > 0; }
  bool anyKeyDown() const { return !down_.empty(); }

  Vec2 mousePosition() const { return mouse_; }
  // Wheel steps of this frame (y: away from the player is positive).
  Vec2 mouseScrollDelta() const { return wheel_; }
  bool GetMouseButton(int button) const { return button >= 0 && button < 3 && buttons_[button]; }
  bool GetMouseButtonDown(int button) const { return button >= 0 && button < 3 && buttonsDown_[button]; }
  bool GetMouseButtonUp(int button) const { return button >= 0 && button < 3 && buttonsUp_[button]; }

  // The device's acceleration in g (x right, y up, z towards the user), as a
  // phone lying still on its back reads it. Desktops have no sensor: tests,
  // scripts and the shake key of a window set it.
  Vec3 acceleration() const { return acceleration_; }
  void SetAcceleration(Vec3 acceleration) { acceleration_ = acceleration; }

  // Text typed this frame (UTF-8), from the keyboard or the platform's
  // text input (input methods for non-Latin scripts).
  const std::string& inputString() const { return text_; }
  // At most this many bytes of typed text are kept per frame.
  size_t maxInputStringBytes = 64 * 1024;

  // Events delivered before the next frame begins.
  void InjectKey(int code, bool pressed);
  void InjectPointer(Vec2 position);
  void InjectButton(int button, bool pressed);
  void InjectText(const std::string& utf8);
  void InjectWheel(Vec2 steps);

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
  Vec3 acceleration_{0, 0, -1};
  Vec2 pendingWheel_, wheel_;
  bool buttons_[3] = {}, buttonsDown_[3] = {}, buttonsUp_[3] = {};
};

}  // namespace engine
