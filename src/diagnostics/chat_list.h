#pragma once
// A chat-style list of lines (who, what, when, kind) that keeps the newest
// lines up to a bound and remembers which line to scroll to.
#include <cstddef>
#include <deque>
#include <string>

namespace diagnostics {

enum class ChatLineType { Plain = 0, Other = 1 };

struct ChatLine {
  std::string userName;
  std::string message;
  std::string time;  // "HH:MM:SS" local time
  ChatLineType type = ChatLineType::Plain;
};

class ChatListView {
 public:
  // Lines kept before the oldest go; a setting of the log view (default 1000).
  size_t maxLines = 1000;

  void Add(ChatLine line);
  void Clear();
  // Marks the line to bring into view at the next draw.
  void ScrollTo(size_t index) { scrollTarget_ = index; }
  const std::deque<ChatLine>& lines() const { return lines_; }
  // The line to scroll to, once; npos when none is pending.
  size_t TakeScrollTarget();
  // Lines dropped from the front so far (so indices stay meaningful to readers).
  size_t dropped() const { return dropped_; }

  static constexpr size_t npos = static_cast<size_t>(-1);

 private:
  std::deque<ChatLine> lines_;
  size_t scrollTarget_ = npos;
  size_t dropped_ = 0;
};

}  // namespace diagnostics
