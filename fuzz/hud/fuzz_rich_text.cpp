// Any text parses: units stay within their arrays, every visible character is
// a glyph unit, and nothing is read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "hud/hud_text_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HUDTextParse& parse = HUDTextParse::Instance();
  parse.ParseText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (parse.m_SpriteCount < 0 || parse.m_SpriteCount > static_cast<int32_t>(parse.m_Sprites.size())) std::abort();
  int32_t glyphs = 0;
  for (int32_t i = 0; i < parse.m_SpriteCount; ++i) glyphs += parse.m_Sprites[static_cast<size_t>(i)].bChar ? 1 : 0;
  if (glyphs != parse.m_nCharCount) std::abort();
  return 0;
}
