/*
 * Turns text with inline tags into a flat list of units for a caller to measure and place.
 * ParseText decodes UTF-8 to 16-bit characters and walks them, handing each '[' outside a tag to
 * ParseTag, which adds units, changes the colour stack or falls back to showing the bracket. Tag
 * functions return the position to go on from. Characters take the colour on top of the stack. The
 * results sit in one shared instance and last until the next ParseText, so a caller must finish
 * with them first.
 */
#include "hud/hud_text_parse.h"

#include <algorithm>

#include "atlas/c_atlas_mng.h"
#include "engine/log.h"

namespace {

constexpr char16_t kNewline = u'\n';

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Decimal digits accumulate without overflowing: larger numbers saturate.
int32_t AddDigit(int32_t n, char16_t c) {
  // The limit is tested before multiplying: the largest value let through, 99999999, becomes at
  // most 999999999, which still fits 32 bits.
  constexpr int32_t kMax = 100000000;
  return n >= kMax ? n : n * 10 + (c - u'0');
}

// UTF-8 into 16-bit characters; malformed bytes and characters outside the
// 16-bit range become U+FFFD.
void DecodeInto(std::string_view text, std::u16string& out) {
  out.clear();
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    // The last byte of a sequence, at i + extra, must lie inside the text. For a single byte the
    // bound is raised by one, so this test cannot fail.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for one following byte, 0x0F for two,
    // 0x07 for three.
    char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      // Skips just the lead byte, so the byte that broke the sequence is decoded on its own: 0xC3
      // followed by 'A' gives U+FFFD and then 'A'.
      ++i;
      continue;
    }
    out.push_back(cp > 0xFFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? char16_t{0xFFFD} : static_cast<char16_t>(cp));
    i += static_cast<size_t>(extra) + 1;
  }
}

// Three bytes are enough for a 16-bit character. U+00E9, for example, becomes 0xC3 0xA9.
void AppendUtf8(char16_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

HUDTextParse& HUDTextParse::Instance() {
  static HUDTextParse instance;
  return instance;
}

HUDTextParse::HUDTextParse()
    : m_Sprites(kInitialUnits), LineHeight(kInitialUnits, 0), m_ValidChars(kInitialUnits, 0) {}

// Grows both arrays together, so PushChar can store its character without a check of its own. The
// reference holds until the next call, which may move the array. Slots are reused between parses
// and so are reset here.
HUDCharInfo& HUDTextParse::NewUnit() {
  if (m_SpriteCount >= static_cast<int32_t>(m_Sprites.size()) ||
      m_nCharCount >= static_cast<int32_t>(m_ValidChars.size())) {
    m_Sprites.resize(m_Sprites.size() * 2);
    m_ValidChars.resize(m_ValidChars.size() * 2);
  }
  HUDCharInfo& u = m_Sprites[static_cast<size_t>(m_SpriteCount++)];
  u = HUDCharInfo{};
  return u;
}

void HUDTextParse::PushChar(char16_t c, UIFontUnitType type) {
  HUDCharInfo& u = NewUnit();
  u.CharType = type;
  u.bChar = true;
  u.ch = c;
  if (m_colors.size > 0) {
    u.bCustomColor = true;
    u.CustomColor = m_colors[m_colors.size - 1];
  }
  m_ValidChars[static_cast<size_t>(m_nCharCount++)] = c;
}

// Adds a unit that is not a visible character. It takes no colour and stays out of m_ValidChars,
// so it leaves nothing in a rebuilt m_szText.
void HUDTextParse::PushPlain(UIFontUnitType type, int32_t sprite, int32_t w, int32_t h, char16_t c) {
  HUDCharInfo& u = NewUnit();
  u.CharType = type;
  u.ch = c;
  u.SpriteID = sprite;
  u.SpriteWidth = static_cast<int16_t>(std::clamp(w, 0, 32767));
  u.SpriteHeight = static_cast<int16_t>(std::clamp(h, 0, 32767));
}

int32_t HUDTextParse::Find(char16_t c, int32_t from) const {
  const size_t at = text_.find(c, static_cast<size_t>(from));
  return at == std::u16string::npos ? -1 : static_cast<int32_t>(at);
}

// The caller must have checked that the digits lie within the text. Components have three digits,
// with alpha first if present: 255128000064 is alpha 255, red 128, green 0, blue 64. Values above
// 255 are capped, and a non-digit leaves the stack untouched.
bool HUDTextParse::ColourAt(int32_t p, int32_t digits, bool withAlpha) {
  for (int32_t i = 0; i < digits; ++i)
    if (!IsDigit(text_[static_cast<size_t>(p + i)])) return false;
  auto component = [&](int32_t at) {
    int32_t v = 0;
    for (int32_t i = 0; i < 3; ++i) v = v * 10 + (text_[static_cast<size_t>(at + i)] - u'0');
    return static_cast<uint8_t>(std::min(v, 255));
  };
  if (withAlpha) m_colors.Add({component(p + 3), component(p + 6), component(p + 9), component(p)});
  else m_colors.Add({component(p), component(p + 3), component(p + 6), 255});
  return true;
}

// The shown text runs from p + 3 to the next ';', and what follows up to ']' is skipped; with no
// ';' the text runs to ']'. The -1 returns come before a unit is pushed, so the caller can still
// treat the tag as failed.
int32_t HUDTextParse::ParseLink(int32_t p) {
  const int32_t start = p + 3;
  int32_t textEnd = Find(u';', start);
  int32_t close;
  if (textEnd >= 0) {
    close = Find(u']', textEnd + 1);
    if (close < 0) return -1;
  } else {
    close = Find(u']', start);
    if (close < 0) return -1;
    textEnd = close;
  }
  // Colour tags work inside the link text too. They use the same stack, so a colour pushed here
  // stays in force after the link.
  for (int32_t i = start; i < textEnd;) {
    const char16_t c = text_[static_cast<size_t>(i)];
    if (c == u'[' && i + 2 < textEnd && text_[static_cast<size_t>(i + 2)] == u'#') {
      const char16_t d = text_[static_cast<size_t>(i + 1)];
      if (d == u'0' && i + 3 < textEnd) {
        if (m_colors.size > 0) --m_colors.size;
        i += 4;
        continue;
      }
      if (d == u'1' && i + 15 < textEnd && text_[static_cast<size_t>(i + 15)] == u']' && ColourAt(i + 3, 12, true)) {
        i += 16;
        continue;
      }
      if (d == u'2' && i + 12 < textEnd && text_[static_cast<size_t>(i + 12)] == u']' && ColourAt(i + 3, 9, false)) {
        i += 13;
        continue;
      }
    }
    PushChar(c, UIFontUnitType::UnitType_Link);
    ++i;
  }
  return close + 1;
}

int32_t HUDTextParse::ParseTag(int32_t p) {
  // A '[' can make the shown text differ from the source, so ParseText must rebuild m_szText.
  m_bCharDirty = true;
  const int32_t L = static_cast<int32_t>(text_.size());
  auto at = [&](int32_t i) { return text_[static_cast<size_t>(i)]; };
  if (p + 3 <= L && at(p + 2) == u'#') {
    // Reads "id;width;height]" from p+3: up to three numbers.
    auto numberList = [&](int32_t (&numbers)[3], int32_t& end) {
      // Empty places keep 0, so "12;;30]" reads as 12, 0, 30; numbers after the third are ignored.
      // With neither a digit nor a ';' before ']' the list fails.
      int32_t index = 0;
      bool any = false;
      for (int32_t q = p + 3; q < L; ++q) {
        const char16_t c = at(q);
        if (IsDigit(c)) {
          if (index < 3) numbers[index] = AddDigit(numbers[index], c);
          any = true;
        } else if (c == u';') {
          ++index;
          any = true;
        } else if (c == u']') {
          end = q;
          return any;
        } else {
          return false;
        }
      }
      return false;
    };
    switch (at(p + 1)) {
      case u'0':
        if (p + 4 > L || at(p + 3) != u']') break;
        if (m_colors.size > 0) --m_colors.size;
        return p + 4;
      case u'1':
        // The tag is 16 characters long: three for "[1#", twelve digits and the bracket. The
        // length test comes first, so ColourAt stays within the text.
        if (p + 16 > L || at(p + 15) != u']' || !ColourAt(p + 3, 12, true)) break;
        return p + 16;
      case u'2':
        if (p + 13 > L || at(p + 12) != u']' || !ColourAt(p + 3, 9, false)) break;
        return p + 13;
      case u'4': {
        int32_t n[3] = {0, 0, 0};
        int32_t end = -1;
        if (!numberList(n, end)) break;
        PushPlain(UIFontUnitType::UnitType_Icon, n[0], n[1], n[2]);
        return end + 1;
      }
      case u'5': {
        const int32_t close = Find(u']', p + 3);
        if (close < 0) break;
        std::string name;
        for (int32_t i = p + 3; i < close; ++i) AppendUtf8(at(i), name);
        CAtlasMng* mng = CAtlasMng::instance();
        // The size stays 0 here; the layout measures the sprite by its ID.
        PushPlain(UIFontUnitType::UnitType_Icon, mng ? mng->SpriteNameToID(name) : 0, 0, 0);
        return close + 1;
      }
      case u'6': {
        // The closing bracket is found separately, so the tag can be skipped whole even when its
        // number list breaks off.
        const int32_t close = Find(u']', p + 3);
        if (close < 0) break;
        int32_t n[3] = {0, 0, 0};
        int32_t end = -1;
        numberList(n, end);  // a damaged list keeps the numbers read so far
        PushPlain(UIFontUnitType::UnitType_Gif, n[0], n[1], n[2]);
        return close + 1;
      }
      case u'7': {
        const int32_t next = ParseLink(p);
        if (next < 0) break;
        return next;
      }
      case u'8': {
        // Width and height are split by '-': "[8#20-10]" is a gap 20 wide and 10 high.
        int32_t q = p + 3, w = 0, h = 0;
        for (; q < L && at(q) != u'-'; ++q) {
          if (!IsDigit(at(q))) return FailedTag(p);
          w = AddDigit(w, at(q));
        }
        if (q >= L) break;
        for (++q; q < L && at(q) != u']'; ++q) {
          if (!IsDigit(at(q))) return FailedTag(p);
          h = AddDigit(h, at(q));
        }
        if (q >= L) break;
        PushPlain(UIFontUnitType::UnitType_Space, 0, w, h);
        return q + 1;
      }
      case u'9':
        // Drops just the bracket, so the rest is read as ordinary text: "[9#x]" shows as "9#x]".
        return p + 1;
      default:
        break;
    }
    return FailedTag(p);
  }
  if (p + 3 <= L && at(p + 1) == u'-' && at(p + 2) == u']') {
    if (m_colors.size > 0) --m_colors.size;
    return p + 3;
  }
  // Six hex digits set an opaque colour: "[FF8000]" gives 255, 128, 0.
  if (p + 8 <= L && at(p + 7) == u']') {
    int rgb[6];
    bool hex = true;
    for (int i = 0; i < 6 && hex; ++i) hex = (rgb[i] = HexValue(at(p + 1 + i))) >= 0;
    if (hex) {
      m_colors.Add({static_cast<uint8_t>(rgb[0] * 16 + rgb[1]), static_cast<uint8_t>(rgb[2] * 16 + rgb[3]),
                    static_cast<uint8_t>(rgb[4] * 16 + rgb[5]), 255});
      return p + 8;
    }
  }
  PushChar(u'[', UIFontUnitType::UnitType_Char);
  return p + 1;
}

// Shows the bracket and skips the character after it, so "[4#x]" comes out as "[#x]".
int32_t HUDTextParse::FailedTag(int32_t p) {
  PushChar(u'[', UIFontUnitType::UnitType_Char);
  return p + 2;
}

void HUDTextParse::ParseText(std::string_view text) {
  m_SpriteCount = 0;
  m_nCharCount = 0;
  m_szText.assign(text);
  m_colors.Clear();
  if (text.empty()) return;
  if (text.size() > static_cast<size_t>(s_nMaxTextBytes)) {
    engine::platform_log::Write(engine::LogLevel::Warning,
                                "HUD text of " + std::to_string(text.size()) + " bytes cut to the first " +
                                    std::to_string(s_nMaxTextBytes));
    // The cut counts bytes and may split a character; the decoder turns the leftover bytes into
    // U+FFFD.
    text = text.substr(0, static_cast<size_t>(s_nMaxTextBytes));
  }
  DecodeInto(text, text_);
  m_bCharDirty = false;
  const int32_t L = static_cast<int32_t>(text_.size());
  for (int32_t p = 0; p < L;) {
    const char16_t c = text_[static_cast<size_t>(p)];
    if (c == 0) {
      ++p;
    } else if (c == kNewline) {
      PushPlain(UIFontUnitType::UnitType_Enter, 0, 0, 0, kNewline);
      ++p;
    } else if (c == u'[') {
      p = ParseTag(p);
    } else if (c == u'\\') {
      // A backslash followed by 'n' is a line break and a doubled one shows once; before other
      // characters, or at the end, it shows as itself.
      if (p + 1 >= L) {
        PushChar(c, UIFontUnitType::UnitType_Char);
        ++p;
      } else if (text_[static_cast<size_t>(p + 1)] == u'n') {
        PushPlain(UIFontUnitType::UnitType_Enter, 0, 0, 0, kNewline);
        p += 2;
      } else {
        PushChar(c, UIFontUnitType::UnitType_Char);
        p += text_[static_cast<size_t>(p + 1)] == u'\\' ? 2 : 1;
      }
    } else {
      PushChar(c, UIFontUnitType::UnitType_Char);
      ++p;
    }
  }
  // Without a '[' m_szText keeps the source text as given. Otherwise it is rebuilt from the pushed
  // characters, without tags, icons or line breaks.
  if (m_bCharDirty) {
    m_szText.clear();
    for (int32_t i = 0; i < m_nCharCount; ++i) AppendUtf8(m_ValidChars[static_cast<size_t>(i)], m_szText);
  }
}
