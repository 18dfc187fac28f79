#include "lua/font_lua.h"

#include "lua/class_builder.h"

namespace lua {

void RegisterFontClasses(State& s) {
  // Fonts come from UIResources.LoadFont, a loaded bundle's "Font" assets
  // (FontAsset.font) or a label's own font (Text.font).
  ClassBuilder<engine::Font>(s, "Font")
      .Property("name", [](engine::Font& f) { return f.name(); })
      .Property("valid", [](engine::Font& f) { return f.valid(); })
      .Property("fontSize", [](engine::Font& f) { return f.fontSize(); })
      .Method("HasCharacter", [](engine::Font& f, const std::string& ch) {
        const std::u32string points = engine::DecodeUtf8(ch);
        return !points.empty() && f.HasCharacter(points.front());
      })
      .Params({"character"});
}

}  // namespace lua
