#pragma once
// Fonts for scripts: the platform font class, and an argument type for
// setters that take a font and ignore anything else.
#include <memory>

#include "engine/fonts/font.h"
#include "lua/stack.h"

namespace lua {
class State;

void RegisterFontClasses(State& state);

// A setter argument that holds a font when one was passed; any other value
// (nil, a number, another object) reads as no font, without an error.
struct FontIfGiven {
  std::shared_ptr<engine::Font> font;
};

template <>
struct Stack<FontIfGiven> {
  using Holder = FontIfGiven;
  static constexpr bool kOptional = true;
  static bool Get(lua_State* L, int idx, Holder& h) {
    if (!Stack<std::shared_ptr<engine::Font>>::Get(L, idx, h.font)) h.font = nullptr;
    return true;
  }
  static Holder& Pass(Holder& h) { return h; }
  static std::string Name(lua_State*) { return "any"; }
};

}  // namespace lua
