// bcserver's reading of an HTTP request head.
#include "bcserver/http_head.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Stands for a Content-Length that is present but cannot be used: negative, trailed by letters,
// too large or empty. It differs from the 0 of a head without the header.
constexpr size_t kUnreadable = std::numeric_limits<size_t>::max();

TEST(HttpHead, MethodLengthAndConnection) {
  struct Case {
    const char* head;
    bool isPut;
    size_t length;
    bool keepAlive;
  };
  // isPut holds for POST as well as PUT. HTTP/1.1 keeps the connection unless the head says close,
  // while the HTTP/1.0 row is not kept alive without asking.
  const Case cases[] = {
      {"PUT / HTTP/1.1\r\nContent-Length: 12", true, 12, true},
      {"POST /x HTTP/1.1\r\ncontent-length:7 \r\nConnection: close", true, 7, false},
      {"PUT / HTTP/1.0\r\nContent-Length: 3", true, 3, false},
      {"GET / HTTP/1.1", false, 0, true},
      {"PUT / HTTP/1.1\r\nContent-Length: -1", true, kUnreadable, true},
      {"PUT / HTTP/1.1\r\nContent-Length: 12abc", true, kUnreadable, true},
      {"PUT / HTTP/1.1\r\nContent-Length: 99999999999999999999999", true, kUnreadable, true},
      {"PUT / HTTP/1.1\r\nContent-Length:", true, kUnreadable, true},
      {"PUT / HTTP/1.1\r\nno colon here\r\n: empty name", true, 0, true},
  };
  for (const Case& c : cases) {
    bcserver::HttpHead h = bcserver::ParseHttpHead(c.head);
    EXPECT_EQ(h.isPut, c.isPut) << c.head;
    EXPECT_EQ(h.contentLength, c.length) << c.head;
    EXPECT_EQ(h.keepAlive, c.keepAlive) << c.head;
  }
}

}  // namespace
