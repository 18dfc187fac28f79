#pragma once
// A small draggable window showing the frame rate; its button opens the
// debug panel.
#include <limits>
#include <string>

#include "diagnostics/fps_counter.h"
#include "engine/component.h"
#include "engine/render/rect.h"

class DebugFloatWindow final : public engine::Behaviour {
 public:
  const char* TypeName() const override { return "DebugFloatWindow"; }

  // Shared defaults of new windows.
  static engine::Rect s_IconRect;    // (10, 10, 60, 60)
  static float s_WindowScale;        // 1
  static engine::Rect s_WindowRect;  // (10, 10, 640, 480), the panel's first place

  engine::Rect dragRect{0, 0, std::numeric_limits<float>::infinity(), 25};
  engine::Rect iconRect = s_IconRect;
  engine::Rect windowRect = s_WindowRect;
  float windowScale = s_WindowScale;
  FpsCounter fpsCounter{0.5f};
  // The overlay style its controls use: "dark", "light" or "classic".
  std::string skin = "dark";

  // "<color=#ffffffff><b>FPS: 59.98</b></color>".
  static std::string FpsLabel(float fps);
  static constexpr const char* kTitle = "<b>DEBUGGER</b>";

  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Draw();
};
