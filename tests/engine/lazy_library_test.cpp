/*
 * Checks that a shared library is opened by name on demand, that its functions can then be called
 * through typed pointers, and that failures give null and an error line. The failure test listens
 * to the platform log while it asks for things that don't exist.
 */
#include "engine/lazy/lazy_library.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"

namespace {

// Collects error lines while it lives. The listener captures this, so the destructor must remove
// it, and the object must not be copied or moved.
struct LogCapture {
  LogCapture() {
    id = engine::platform_log::AddListener([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
  }
  ~LogCapture() { engine::platform_log::RemoveListener(id); }
  int id;
  std::vector<std::string> errors;
};

}  // namespace

TEST(LazyLibrary, FindsFunctionsOfAnInstalledLibraryOnFirstUse) {
  engine::LazyLibrary zlib("libz.so.1");
  auto* version = engine::LazySymbol<const char*()>(zlib, "zlibVersion");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(std::string(version()).substr(0, 1), "1");
}

// A missing library or function is an error line naming it, and a null
// function the entry points turn into the library's own failure result.
TEST(LazyLibrary, AMissingLibraryOrFunctionIsLoggedOnce) {
  LogCapture log;
  engine::LazyLibrary missing("libbramblecrest-no-such-library.so.9");
  EXPECT_FALSE(missing.Available());
  EXPECT_EQ(missing.Symbol("f"), nullptr);
  EXPECT_EQ(missing.Symbol("g"), nullptr);
  // Three requests have failed by now, yet there is one line: the failed load is remembered and
  // not reported again.
  ASSERT_EQ(log.errors.size(), 1u);
  EXPECT_NE(log.errors[0].find("cannot load libbramblecrest-no-such-library.so.9"), std::string::npos);

  engine::LazyLibrary zlib("libz.so.1");
  EXPECT_EQ(zlib.Symbol("noSuchFunction"), nullptr);
  ASSERT_EQ(log.errors.size(), 2u);
  EXPECT_EQ(log.errors[1], "libz.so.1 has no function noSuchFunction");
}
