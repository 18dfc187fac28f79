#pragma once
// Applies a named overlay style and scale while alive, and puts back the
// previous ones when it ends.
#include <imgui.h>

#include <string>

namespace diagnostics {

class OverlayStyle {
 public:
  OverlayStyle(const std::string& skin, float scale);
  ~OverlayStyle();
  OverlayStyle(const OverlayStyle&) = delete;
  OverlayStyle& operator=(const OverlayStyle&) = delete;

 private:
  ImGuiStyle saved_;
  float savedScale_;
};

}  // namespace diagnostics
