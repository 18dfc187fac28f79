/*
 * Keeps a bounded queue of lines, moving a pending scroll index down with each line dropped so it
 * follows its line, or stays at 0 once that is gone.
 */
#include "diagnostics/chat_list.h"

namespace diagnostics {

void ChatListView::Add(ChatLine line) {
  lines_.push_back(std::move(line));
  while (lines_.size() > maxLines && !lines_.empty()) {
    lines_.pop_front();
    ++dropped_;
    if (scrollTarget_ != npos) scrollTarget_ = scrollTarget_ > 0 ? scrollTarget_ - 1 : 0;
  }
}

void ChatListView::Clear() {
  dropped_ += lines_.size();
  lines_.clear();
  scrollTarget_ = npos;
}

size_t ChatListView::TakeScrollTarget() {
  const size_t t = scrollTarget_;
  scrollTarget_ = npos;
  return t;
}

}  // namespace diagnostics
