/*
 * Turns hex text into bytes and back, so that tests can state keys and ciphers as readable
 * strings, and records what the code under test logs. Hex input may be in either case but output
 * is upper case, so expected strings must be upper case too. A capture listens to the engine log
 * from construction to destruction and sees only the lines written in between.
 */
#pragma once
// Helpers of the crypto tests: hex conversion and a capture of the log lines.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "net/crypto/bytes.h"

namespace crypto_test {

inline crypto::Bytes FromHex(std::string_view hex) {
  crypto::Bytes out;
  // An odd last digit is dropped, and stoi throws on a pair without a hex digit, such as "zz".
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

inline std::string ToHex(crypto::ByteView bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (std::uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

inline std::string AsText(crypto::ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Records every log line written while it lives.
class LogCapture {
 public:
  LogCapture() {
    m_id = engine::platform_log::AddListener(
        [this](engine::LogLevel level, std::string_view text) { m_lines.emplace_back(level, std::string(text)); });
  }
  ~LogCapture() { engine::platform_log::RemoveListener(m_id); }
  // The listener holds this object's address, and a copy would remove the same id a second time.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The error lines starting with prefix.
  int ErrorsStartingWith(std::string_view prefix) const {
    int n = 0;
    for (const auto& [level, text] : m_lines)
      if (level == engine::LogLevel::Error && text.starts_with(prefix)) ++n;
    return n;
  }
  bool Contains(std::string_view part) const {
    for (const auto& line : m_lines)
      if (line.second.find(part) != std::string::npos) return true;
    return false;
  }
  bool Empty() const { return m_lines.empty(); }

 private:
  int m_id;
  std::vector<std::pair<engine::LogLevel, std::string>> m_lines;
};

}  // namespace crypto_test
