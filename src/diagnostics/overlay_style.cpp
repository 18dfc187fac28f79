/*
 * Copies ImGui's global style and font scale before changing the style, and writes both back at
 * destruction, so nested instances must end in reverse order.
 */
#include "diagnostics/overlay_style.h"

namespace diagnostics {

OverlayStyle::OverlayStyle(const std::string& skin, float scale)
    : saved_(ImGui::GetStyle()), savedScale_(ImGui::GetIO().FontGlobalScale) {
  ImGuiStyle& style = ImGui::GetStyle();
  if (skin == "light") ImGui::StyleColorsLight(&style);
  else if (skin == "classic") ImGui::StyleColorsClassic(&style);
  else ImGui::StyleColorsDark(&style);
  // Sizes are multiplied from their present values, so nested scales compound; 0 or less counts as
  // 1.
  style.ScaleAllSizes(scale > 0 ? scale : 1);
}

OverlayStyle::~OverlayStyle() {
  ImGui::GetStyle() = saved_;
  ImGui::GetIO().FontGlobalScale = savedScale_;
}

}  // namespace diagnostics
