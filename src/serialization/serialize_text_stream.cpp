/*
 * Prints values as text into a growing byte buffer and scans them back from it. Each writer pushes
 * a header, then its components and a line end, and all of these bytes pass through PushByte. Each
 * reader calls readHeadstring first to get past the key, then readString once per component, and
 * converts the tokens. Both directions move the same cursor, m_nPos. Input that does not parse
 * gives zero, false or empty text instead of an error.
 */
#include "serialization/serialize_text_stream.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "serialization/serialize_stream.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// from_chars takes no leading plus; the texts we read may have one.
std::string_view DropPlus(std::string_view s) {
  // "+5" becomes "5", but "+-5" and a lone "+" stay as they are and so fail to parse.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

// Succeeds only if the number fills the whole trimmed text. "12x" returns false although out may
// already hold 12, so callers must go by the result and not by out.
template <class T>
bool ParseWhole(std::string_view text, T& out) {
  std::string_view s = DropPlus(Trim(text));
  if (s.empty()) return false;
  std::from_chars_result r;
  if constexpr (std::is_floating_point_v<T>) {
    r = std::from_chars(s.data(), s.data() + s.size(), out, std::chars_format::general);
  } else {
    r = std::from_chars(s.data(), s.data() + s.size(), out);
  }
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// General format with the given significant digits, or with enough digits to
// read back the same value when those are too few.
template <class T>
std::string FormatGeneral(T v, int digits, int exactDigits) {
  // Tries the short form first and parses it back. The float 0.1 stays "0.1", but a third prints
  // as 0.3333333, which reads back as another float, so nine digits give 0.333333343.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  T back{};
  // NaN never equals itself, so without the first test it would always be formatted twice.
  if (!std::isnan(v) && (!ParseWhole(std::string_view(buf, r.ptr - buf), back) || back != v)) {
    r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, exactDigits);
  }
  std::replace(buf, r.ptr, 'e', 'E');
  return std::string(buf, r.ptr);
}

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts are needed because std::tolower is undefined for negative char values.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

CSerialzieTextStream::CSerialzieTextStream(SerializeType mode)
    : m_arType(mode), m_bLittleByte(std::endian::native == std::endian::little) {}

CSerialzieTextStream::CSerialzieTextStream(SerializeType mode, const void* buffer, int32_t n)
    : CSerialzieTextStream(mode) {
  // A null buffer or a negative length gives an empty stream.
  n = buffer ? std::max(n, 0) : 0;
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  m_pData.assign(bytes, bytes + n);
  m_nSize = m_nSizeMax = n;
}

// Only ever grows. The vector's length and m_nSizeMax change together, since PushByte indexes the
// vector up to m_nSizeMax.
void CSerialzieTextStream::reserve(int32_t capacity) {
  if (m_nSizeMax >= capacity) return;
  m_pData.resize(static_cast<size_t>(capacity));
  m_nSizeMax = capacity;
}

void CSerialzieTextStream::auto_grow(int32_t extra) {
  // A target of zero means that no growth is needed.
  if (int32_t target = serialization_detail::GrowTarget(m_nSizeMax, m_nPos, extra)) reserve(target);
}

// --- printing --------------------------------------------------------------

void CSerialzieTextStream::PushByte(uint8_t b) {
  auto_grow(1);
  // If growing made no room, the byte is dropped rather than written past the buffer.
  if (m_nPos >= m_nSizeMax) return;
  m_pData[m_nPos++] = b;
  m_nSize = std::max(m_nSize, m_nPos);
}

// Besides the separators, escaping covers every byte the scanner would
// otherwise drop or misread (backslashes, tabs, line breaks, a comment's
// "//", and spaces at either end), so any text reads back as written.
void CSerialzieTextStream::push_string(std::string_view text, bool escape) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    char c = text[i];
    // Each slash that has another after it is escaped, so "a//b" is stored as "a\//b" and the
    // scanner never meets two bare slashes. Spaces inside the text need no escape.
    bool special = c == ',' || c == ';' || c == '\\' || c == '\t' || c == '\r' || c == '\n' ||
                   (c == '/' && i + 1 < n && text[i + 1] == '/') || (c == ' ' && (i == 0 || i + 1 == n));
    if (escape && special) PushByte('\\');
    PushByte(static_cast<uint8_t>(c));
  }
}

void CSerialzieTextStream::WriteString(std::string_view text, std::string_view separator) {
  push_string(text, true);
  push_string(separator, false);
}

void CSerialzieTextStream::WriteHeader(std::string_view key) {
  // Makes room for the key and its colon in one go. The size is capped first so that adding 2
  // cannot overflow int32_t. The key is not escaped, so a colon inside it would end it early when
  // read.
  auto_grow(static_cast<int32_t>(std::min<size_t>(key.size(), INT32_MAX - 2)) + 2);
  push_string(key, false);
  PushByte(':');
}

void CSerialzieTextStream::WriteValue(std::string_view key, bool v) {
  WriteHeader(key);
  push_string(v ? "True" : "False", false);
  PushLineEnd();
}

void CSerialzieTextStream::WriteValue(std::string_view key, int32_t v) {
  WriteHeader(key);
  push_string(std::to_string(v), false);
  PushLineEnd();
}

void CSerialzieTextStream::WriteValue(std::string_view key, float v) {
  WriteHeader(key);
  push_string(FormatFloat(v), false);
  PushLineEnd();
}

void CSerialzieTextStream::WriteValue(std::string_view key, double v) {
  WriteHeader(key);
  push_string(FormatDouble(v), false);
  PushLineEnd();
}

void CSerialzieTextStream::WriteValue(std::string_view key, std::string_view v) {
  WriteHeader(key);
  // Escaping keeps a text with commas in one token: "a,b" is stored as "a\,b".
  push_string(v, true);
  PushLineEnd();
}

void CSerialzieTextStream::WriteValue(std::string_view key, const engine::Vec3& v) {
  WriteHeader(key);
  // The last separator carries the line end, so PushLineEnd is not called here or in the other
  // component writers.
  WriteString(FormatFloat(v.x), ","), WriteString(FormatFloat(v.y), ","), WriteString(FormatFloat(v.z), "\r\n");
}

void CSerialzieTextStream::WriteValue(std::string_view key, const engine::Quat& v) {
  WriteHeader(key);
  WriteString(FormatFloat(v.x), ","), WriteString(FormatFloat(v.y), ",");
  // The semicolon ends the token for w, so a reader stops before the CR LF. The next
  // readHeadstring then passes over those two bytes along with the key.
  WriteString(FormatFloat(v.z), ","), WriteString(FormatFloat(v.w), ";\r\n");
}

// Stores corners, not sizes: x 1, y 2, width 3 and height 4 are written as "1,2,4,6".
void CSerialzieTextStream::WriteValue(std::string_view key, const engine::RectF& v) {
  WriteHeader(key);
  WriteString(FormatFloat(v.xMin()), ","), WriteString(FormatFloat(v.yMin()), ",");
  WriteString(FormatFloat(v.xMax()), ","), WriteString(FormatFloat(v.yMax()), "\r\n");
}

// Writes the lower corner, a semicolon, then the upper corner. On an axis with centre 1 and extent
// 2 these are -1 and 3.
void CSerialzieTextStream::WriteValue(std::string_view key, const engine::Box3& v) {
  engine::Vec3 lo = v.min(), hi = v.max();
  WriteHeader(key);
  WriteString(FormatFloat(lo.x), ","), WriteString(FormatFloat(lo.y), ","), WriteString(FormatFloat(lo.z), ";");
  WriteString(FormatFloat(hi.x), ","), WriteString(FormatFloat(hi.y), ","), WriteString(FormatFloat(hi.z), "\r\n");
}

// An absent array and an empty one both give a line with nothing after the colon. No separator
// follows the last element, because countValue takes the number of separators plus one.
void CSerialzieTextStream::WriteArray(std::string_view key, const std::optional<std::vector<int32_t>>& v) {
  WriteHeader(key);
  if (v) {
    for (size_t i = 0; i < v->size(); ++i) WriteString(std::to_string((*v)[i]), i + 1 < v->size() ? "," : "");
  }
  PushLineEnd();
}

void CSerialzieTextStream::WriteArray(std::string_view key, const std::optional<std::vector<std::string>>& v) {
  WriteHeader(key);
  if (v) {
    for (size_t i = 0; i < v->size(); ++i) WriteString((*v)[i], i + 1 < v->size() ? "," : "");
  }
  PushLineEnd();
}

// Seven digits are tried first and nine are enough to restore any float; for double the pair is 15
// and 17.
std::string CSerialzieTextStream::FormatFloat(float v) { return FormatGeneral(v, 7, 9); }
std::string CSerialzieTextStream::FormatDouble(double v) { return FormatGeneral(v, 15, 17); }

// --- scanning --------------------------------------------------------------

void CSerialzieTextStream::CollectByte(uint8_t b) {
  if (m_nStringLen >= m_nStringMaxLen) {
    m_nStringMaxLen = m_nStringMaxLen == 0 ? 32 : m_nStringMaxLen + m_nStringMaxLen / 2;
    m_pTempString.resize(static_cast<size_t>(m_nStringMaxLen));
  }
  m_pTempString[m_nStringLen++] = static_cast<char>(b);
}

// Reads up to and past the next colon without stopping at line ends, so whatever the previous
// value left on its line is skipped too. With no colon left, the cursor runs to the end and the
// readString that follows returns empty text.
std::string CSerialzieTextStream::readHeadstring() {
  m_bEndLine = false;
  m_nStringLen = 0;
  int32_t keep = 0;
  while (m_nPos < m_nSize) {
    uint8_t b = m_pData[m_nPos++];
    if (b == ':') break;
    if ((b == ' ' || b == '\t') && m_nStringLen == 0) continue;
    CollectByte(b);
    if (b != ' ') keep = m_nStringLen;
  }
  return std::string(m_pTempString.data(), static_cast<size_t>(keep));
}

// Called after a CR, so that CR LF counts as one line end while a lone CR still works.
void CSerialzieTextStream::trySkipEnter(int32_t& position) const {
  if (position < m_nSize && m_pData[position] == '\n') ++position;
}

// Returns the next token and leaves the cursor after the separator or line end that closed it.
// Separators before any text are skipped, unescaped tabs are dropped, and spaces are trimmed at
// both ends unless escaped.
std::string CSerialzieTextStream::readString() {
  m_bEndLine = false;
  m_nStringLen = 0;
  int32_t keep = 0;  // collected length without trailing unescaped spaces
  while (m_nPos < m_nSize) {
    uint8_t b = m_pData[m_nPos];
    // With "ab//note" on one line and "cd" on the next, the token is "abcd".
    if (b == '/' && m_nPos + 1 < m_nSize && m_pData[m_nPos + 1] == '/') {
      // A comment: go on with the next line as if it stood here.
      m_nPos += 2;
      while (m_nPos < m_nSize) {
        uint8_t c = m_pData[m_nPos++];
        if (c == '\n') break;
        if (c == '\r') {
          trySkipEnter(m_nPos);
          break;
        }
      }
      continue;
    }
    ++m_nPos;
    if (b == '\t') continue;
    if (b == ' ') {
      // A space inside the token is collected at once, but keep moves only when a later byte
      // proves that it was not trailing.
      if (m_nStringLen > 0) CollectByte(b);
      continue;
    }
    if (b == '\\') {
      if (m_nPos < m_nSize) {
        // The escaped byte is taken as it is and moves keep, so an escaped space at the end
        // survives. A backslash that is the last byte is dropped.
        CollectByte(m_pData[m_nPos++]);
        keep = m_nStringLen;
      }
      continue;
    }
    if (b == ',' || b == ';') {
      if (m_nStringLen > 0) break;
      continue;
    }
    if (b == '\r' || b == '\n') {
      // Lets ReadArrayTokens see that the line is used up. A token closed by a separator leaves
      // the flag false.
      m_bEndLine = true;
      if (b == '\r') trySkipEnter(m_nPos);
      break;
    }
    CollectByte(b);
    keep = m_nStringLen;
  }
  return std::string(m_pTempString.data(), static_cast<size_t>(keep));
}

int32_t CSerialzieTextStream::countValue() const {
  int32_t separators = 0;
  bool any = false;
  for (int32_t i = m_nPos; i < m_nSize; ++i) {
    uint8_t b = m_pData[i];
    if (b == '\r' || b == '\n') break;
    // Steps over the escaped byte, so "a\,b,c" counts one separator and gives 2.
    if (b == '\\') {
      any = true;
      ++i;
    } else if (b == ',' || b == ';') {
      ++separators;
    } else if (b != ' ' && b != '\t') {
      any = true;
    }
  }
  return any ? separators + 1 : 0;
}

// The default is for empty text only; "12x" or a number outside int32_t gives 0.
int32_t CSerialzieTextStream::StringToInt(std::string_view text, int32_t def) {
  if (text.empty()) return def;
  int32_t v = 0;
  return ParseWhole(text, v) ? v : 0;
}

float CSerialzieTextStream::float_parse(std::string_view text) {
  float v = 0;
  return ParseWhole(text, v) ? v : 0.0f;
}

double CSerialzieTextStream::double_parse(std::string_view text) {
  double v = 0;
  return ParseWhole(text, v) ? v : 0.0;
}

void CSerialzieTextStream::ReadValue(std::string_view, bool& v) {
  readHeadstring();
  std::string token = readString();
  std::string_view t = Trim(token);
  if (EqualsIgnoreCase(t, "true")) {
    v = true;
  } else if (EqualsIgnoreCase(t, "false")) {
    v = false;
  } else {
    // Any other token counts as a number: "2" is true, while "yes" and an empty value are false.
    v = StringToInt(t, 0) != 0;
  }
}

void CSerialzieTextStream::ReadValue(std::string_view key, uint8_t& v) {
  int32_t wide = 0;
  ReadValue(key, wide);
  // Keeps the low eight bits, so a stored 300 becomes 44.
  v = static_cast<uint8_t>(wide);
}

void CSerialzieTextStream::ReadValue(std::string_view key, int16_t& v) {
  int32_t wide = 0;
  ReadValue(key, wide);
  // Keeps the low sixteen bits, so a stored 40000 becomes -25536.
  v = static_cast<int16_t>(wide);
}

void CSerialzieTextStream::ReadValue(std::string_view, int32_t& v) {
  readHeadstring();
  v = StringToInt(readString(), 0);
}

void CSerialzieTextStream::ReadValue(std::string_view, float& v) {
  readHeadstring();
  v = float_parse(readString());
}

void CSerialzieTextStream::ReadValue(std::string_view, double& v) {
  readHeadstring();
  v = double_parse(readString());
}

void CSerialzieTextStream::ReadValue(std::string_view, std::string& v) {
  readHeadstring();
  // Takes one token, so an unescaped comma ends the text and the rest of the line is skipped with
  // the next key.
  v = readString();
}

void CSerialzieTextStream::ReadValue(std::string_view, engine::Vec3& v) {
  readHeadstring();
  // The line must hold all three components, as readString does not stay within one line.
  v.x = float_parse(readString());
  v.y = float_parse(readString());
  v.z = float_parse(readString());
}

void CSerialzieTextStream::ReadValue(std::string_view, engine::Quat& v) {
  readHeadstring();
  v.x = float_parse(readString());
  v.y = float_parse(readString());
  v.z = float_parse(readString());
  v.w = float_parse(readString());
}

void CSerialzieTextStream::ReadValue(std::string_view, engine::RectF& v) {
  readHeadstring();
  // Locals fix the reading order; as arguments of one call, the readString calls could run in any
  // order.
  float xMin = float_parse(readString()), yMin = float_parse(readString());
  float xMax = float_parse(readString()), yMax = float_parse(readString());
  // SetXMin adjusts the width to hold the old right edge, then SetXMax sets it from the new x: 1
  // and 4 give a width of 3.
  v.SetXMin(xMin), v.SetYMin(yMin), v.SetXMax(xMax), v.SetYMax(yMax);
}

void CSerialzieTextStream::ReadValue(std::string_view, engine::Box3& v) {
  readHeadstring();
  engine::Vec3 lo, hi;
  lo.x = float_parse(readString()), lo.y = float_parse(readString()), lo.z = float_parse(readString());
  hi.x = float_parse(readString()), hi.y = float_parse(readString()), hi.z = float_parse(readString());
  v.SetMinMax(lo, hi);
}

template <class T>
void CSerialzieTextStream::ReadArrayTokens(std::optional<std::vector<T>>& v, T (*parse)(std::string&&)) {
  readHeadstring();
  // Must run after the key is skipped and before any token is read, since it counts from the
  // cursor.
  int32_t n = countValue();
  // All n elements start as zero or empty text, which is what those the loop does not reach keep.
  v.emplace(static_cast<size_t>(n));
  if (n == 0) {
    readString();  // consumes the rest of the empty line
    return;
  }
  // A line with empty fields has fewer tokens than separators: stop at its end
  // rather than read into the next line.
  for (int32_t i = 0; i < n && !(i > 0 && m_bEndLine); ++i) (*v)[i] = parse(readString());
}

void CSerialzieTextStream::ReadArray(std::string_view, std::optional<std::vector<int32_t>>& v) {
  // The element type is spelled out because it cannot be deduced from a lambda.
  ReadArrayTokens<int32_t>(v, [](std::string&& t) { return StringToInt(t, 0); });
}

void CSerialzieTextStream::ReadArray(std::string_view, std::optional<std::vector<std::string>>& v) {
  ReadArrayTokens<std::string>(v, [](std::string&& t) { return std::move(t); });
}
