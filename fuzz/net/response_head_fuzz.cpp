// HTTP answer heads come from any server the player talks to: each line is
// folded into the status line and header map the scripts read.
#include <string_view>

#include "engine/response_header.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietLog();
  engine::ResponseHead head;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Split as the transport does: one call per line, the line ending included.
  while (!text.empty()) {
    size_t end = text.find('\n');
    size_t n = end == std::string_view::npos ? text.size() : end + 1;
    engine::AddResponseHeaderLine(head, text.substr(0, n));
    text.remove_prefix(n);
  }
  return 0;
}
