#pragma once
// A headless player with a screen-space canvas, and builders for the UI
// elements the tests put on it.
#include <memory>
#include <string>

#include "engine/fonts/font.h"
#include "engine/node.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "render_fixture.h"

namespace uitest {

inline constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

// The font shared by every test (loading a CJK face is slow).
std::shared_ptr<engine::Font> TestFont();

// A rounded panel texture for nine-slicing: a 2-pixel light frame around a
// darker fill, corners of radius `radius`.
std::shared_ptr<engine::Texture2D> PanelTexture(int size = 32, int radius = 8);
std::shared_ptr<engine::ui::Sprite> PanelSprite();

class UiTest : public rendertest::RenderTest {
 protected:
  explicit UiTest(int width = 320, int height = 180);

  // A node with a RectTransform under `parent` (the canvas when null) at an
  // anchored position with a size, anchors and pivot in the middle.
  engine::Node* Rect(const std::string& name, float x, float y, float w, float h, engine::Node* parent = nullptr);
  engine::ui::Image* AddImage(const std::string& name, float x, float y, float w, float h,
                              engine::ColorF color = {1, 1, 1, 1}, engine::Node* parent = nullptr);
  engine::ui::Text* AddText(const std::string& name, const std::string& text, float x, float y, float w, float h,
                            int size = 16, engine::Node* parent = nullptr);

  // Pointer input through the event system, then one frame.
  void Press(float x, float y);
  void MoveTo(float x, float y);
  void Release(float x, float y);
  void Click(float x, float y);

  engine::Node* canvasNode;
  engine::ui::Canvas* canvas;
  engine::ui::EventSystem* events;
};

}  // namespace uitest
