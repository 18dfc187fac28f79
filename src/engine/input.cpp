/*
 * Queues injected events and turns them into one frame's state. The Inject calls only fill pending
 * buffers, so what the getters report stays fixed until BeginFrame clears the previous edges,
 * swaps in text and wheel, and replays the queue in arrival order.
 */
#include "engine/input.h"

#include <algorithm>

namespace engine {

void Input::InjectKey(int code, bool pressed) { pending_.push_back({Event::Key, code, pressed, {}}); }
void Input::InjectPointer(Vec2 position) { pending_.push_back({Event::Move, 0, false, position}); }
void Input::InjectButton(int button, bool pressed) { pending_.push_back({Event::Button, button, pressed, {}}); }
void Input::InjectWheel(Vec2 steps) { pendingWheel_ = pendingWheel_ + steps; }

void Input::InjectText(const std::string& utf8) {
  const size_t room = maxInputStringBytes > pendingText_.size() ? maxInputStringBytes - pendingText_.size() : 0;
  pendingText_.append(utf8, 0, std::min(room, utf8.size()));
}

void Input::BeginFrame() {
  if (!down_.empty()) down_.clear();
  if (!up_.empty()) up_.clear();
  for (int i = 0; i < 3; ++i) buttonsDown_[i] = buttonsUp_[i] = false;
  text_.swap(pendingText_);
  pendingText_.clear();
  wheel_ = pendingWheel_;
  pendingWheel_ = {};
  if (pending_.empty()) return;
  for (const Event& e : pending_) {
    switch (e.kind) {
      case Event::Key:
        if (e.pressed) {
          // Only a real change of held_ makes an edge, so a repeated press gives no second
          // GetKeyDown. A press and release queued together set both edges and leave the key not
          // held.
          if (held_.insert(e.code).second) down_.insert(e.code);
        } else if (held_.erase(e.code)) {
          up_.insert(e.code);
        }
        break;
      case Event::Move: mouse_ = e.position; break;
      case Event::Button:
        if (e.code < 0 || e.code >= 3) break;
        if (e.pressed && !buttons_[e.code]) buttonsDown_[e.code] = true;
        if (!e.pressed && buttons_[e.code]) buttonsUp_[e.code] = true;
        buttons_[e.code] = e.pressed;
        break;
    }
  }
  pending_.clear();
}

}  // namespace engine
