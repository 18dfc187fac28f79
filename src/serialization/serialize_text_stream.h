#pragma once
// CSerialzieTextStream: the scanner and printer under SerializeText. One
// `key:value` line per value, ended by CR LF; several components separated
// by commas or semicolons; a backslash escapes the next byte. Keys are
// written for people and skipped when reading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"
#include "serialization/serialize_type.h"
#include "serialization/value_types.h"

class CSerialzieTextStream {
 public:
  explicit CSerialzieTextStream(SerializeType mode = SerializeType::read);
  // The first n bytes are always copied, whatever the mode.
  CSerialzieTextStream(SerializeType mode, const void* buffer, int32_t n);

  // --- printing ----------------------------------------------------------
  void WriteHeader(std::string_view key);
  void push_string(std::string_view text, bool escape);
  // The text escaped, then the separator as it is.
  void WriteString(std::string_view text, std::string_view separator);
  void WriteValue(std::string_view key, bool v);
  void WriteValue(std::string_view key, uint8_t v) { WriteValue(key, static_cast<int32_t>(v)); }
  void WriteValue(std::string_view key, int16_t v) { WriteValue(key, static_cast<int32_t>(v)); }
  void WriteValue(std::string_view key, int32_t v);
  void WriteValue(std::string_view key, float v);
  void WriteValue(std::string_view key, double v);
  void WriteValue(std::string_view key, std::string_view v);
  void WriteValue(std::string_view key, const char* v) { WriteValue(key, std::string_view(v ? v : "")); }
  void WriteValue(std::string_view key, const engine::Vec3& v);
  void WriteValue(std::string_view key, const engine::Quat& v);
  void WriteValue(std::string_view key, const engine::RectF& v);
  void WriteValue(std::string_view key, const engine::Box3& v);
  void WriteArray(std::string_view key, const std::optional<std::vector<int32_t>>& v);
  void WriteArray(std::string_view key, const std::optional<std::vector<std::string>>& v);

  // --- scanning ----------------------------------------------------------
  std::string readHeadstring();
  std::string readString();
  // Values on the rest of the line: one more than its unescaped separators,
  // none when it is empty. The cursor does not move.
  int32_t countValue() const;
  void trySkipEnter(int32_t& position) const;
  // The key is skipped, whatever it says.
  void ReadValue(std::string_view key, bool& v);
  void ReadValue(std::string_view key, uint8_t& v);
  void ReadValue(std::string_view key, int16_t& v);
  void ReadValue(std::string_view key, int32_t& v);
  void ReadValue(std::string_view key, float& v);
  void ReadValue(std::string_view key, double& v);
  void ReadValue(std::string_view key, std::string& v);
  void ReadValue(std::string_view key, engine::Vec3& v);
  void ReadValue(std::string_view key, engine::Quat& v);
  void ReadValue(std::string_view key, engine::RectF& v);
  void ReadValue(std::string_view key, engine::Box3& v);
  // An empty line reads as an empty (present) array.
  void ReadArray(std::string_view key, std::optional<std::vector<int32_t>>& v);
  void ReadArray(std::string_view key, std::optional<std::vector<std::string>>& v);

  static int32_t StringToInt(std::string_view text, int32_t def);
  static float float_parse(std::string_view text);
  static double double_parse(std::string_view text);
  static std::string FormatFloat(float v);
  static std::string FormatDouble(double v);

  void reserve(int32_t capacity);
  void auto_grow(int32_t extra);
  void Flush() { m_nPos = m_nSize = 0; }
  bool CanRead() const { return m_arType == SerializeType::read; }
  bool CanSeek() const { return true; }

  const std::vector<uint8_t>& GetBuffer() const { return m_pData; }
  int32_t Size() const { return m_nSize; }

 private:
  void PushByte(uint8_t b);
  void PushLineEnd() { push_string("\r\n", false); }
  template <class T>
  void ReadArrayTokens(std::optional<std::vector<T>>& v, T (*parse)(std::string&&));
  void CollectByte(uint8_t b);

  std::vector<uint8_t> m_pData;  // length = capacity
  int32_t m_nSize = 0;
  int32_t m_nSizeMax = 0;
  int32_t m_nPos = 0;
  SerializeType m_arType;
  bool m_bLittleByte;
  bool m_bEndLine = false;
  std::vector<char> m_pTempString;
  int32_t m_nStringLen = 0;
  int32_t m_nStringMaxLen = 0;
};
