#pragma once
// The markup of overlay labels ("<color=#rrggbbaa>", "<b>") for the
// immediate-mode overlay, which draws plain text in one colour.
#include <optional>
#include <string>
#include <string_view>

#include "engine/math.h"

namespace diagnostics {

struct PlainLabel {
  std::string text;                   // the label without its tags
  std::optional<engine::Rgba32> color;  // the first colour tag's colour
};

PlainLabel StripRichText(std::string_view label);

}  // namespace diagnostics
