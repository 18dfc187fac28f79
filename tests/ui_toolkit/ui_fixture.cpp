/*
 * Builds the scene that UI tests draw and click on: a canvas node with a raycaster, plus a
 * separate event system node. Rect makes a positioned node, and AddImage and AddText attach their
 * component to one, so placement and the default parent are settled in one place. The pointer
 * helpers queue an event and then step the player by a frame, so a test can check the outcome
 * right after the call.
 */
#include "ui_fixture.h"

#include <cmath>

namespace uitest {
using namespace engine;
using namespace engine::ui;

std::shared_ptr<Font> TestFont() {
  // Loaded on the first call and held until the process ends; later calls hand out the same font.
  static std::shared_ptr<Font> font = Font::FromFile(kCjkFont, 16);
  return font;
}

std::shared_ptr<Texture2D> PanelTexture(int size, int radius) {
  std::vector<Rgba32> px(static_cast<size_t>(size * size));
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Distance outside the rounded rectangle's inner box.
      const float cx = std::clamp(static_cast<float>(x) + 0.5f, static_cast<float>(radius), static_cast<float>(size - radius));
      // Clamping needs 2 * radius <= size, or the lower bound passes the upper one.
      const float cy = std::clamp(static_cast<float>(y) + 0.5f, static_cast<float>(radius), static_cast<float>(size - radius));
      const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
      Rgba32 c{0, 0, 0, 0};
      // With size 32 and radius 8, pixel (0, 0) is about 10.6 from the clamped point (8, 8) and
      // stays transparent, while (16, 0) is 7.5 away, above 5.5, and becomes frame.
      if (d <= static_cast<float>(radius)) {
        const bool frame = d > static_cast<float>(radius) - 2.5f || x < 2 || y < 2 || x >= size - 2 || y >= size - 2;
        c = frame ? Rgba32{236, 214, 160, 255} : Rgba32{58, 64, 92, 235};
      }
      px[static_cast<size_t>(y * size + x)] = c;
    }
  auto t = Texture2D::FromPixels(size, size, std::move(px));
  t->name = "panel";
  return t;
}

std::shared_ptr<Sprite> PanelSprite() {
  auto s = Sprite::FromTexture(PanelTexture(), "panel");
  // Wider than the default corner radius of 8, so the curves stay out of the stretched middle.
  for (float& b : s->border) b = 10;
  return s;
}

UiTest::UiTest(int width, int height) : RenderTest(width, height) {
  canvasNode = Node::Create("Canvas");
  EnsureRectTransform(canvasNode);
  canvas = canvasNode->AddComponent<Canvas>();
  canvasNode->AddComponent<GraphicRaycaster>();
  events = Node::Create("EventSystem")->AddComponent<EventSystem>();
}

Node* UiTest::Rect(const std::string& name, float x, float y, float w, float h, Node* parent) {
  Node* n = Node::Create(name, parent ? parent : canvasNode);
  RectTransform* rt = EnsureRectTransform(n);
  rt->sizeDelta = {w, h};
  rt->SetAnchoredPosition({x, y});
  return n;
}

Image* UiTest::AddImage(const std::string& name, float x, float y, float w, float h, ColorF color, Node* parent) {
  Image* img = Rect(name, x, y, w, h, parent)->AddComponent<Image>();
  img->color = color;
  return img;
}

Text* UiTest::AddText(const std::string& name, const std::string& text, float x, float y, float w, float h, int size,
                      Node* parent) {
  Text* t = Rect(name, x, y, w, h, parent)->AddComponent<Text>();
  t->font = TestFont();
  t->text = text;
  t->fontSize = size;
  return t;
}

void UiTest::Press(float x, float y) {
  events->InjectPointerDown({x, y});
  player->Step(1);
}
void UiTest::MoveTo(float x, float y) {
  events->InjectPointerMove({x, y});
  player->Step(1);
}
void UiTest::Release(float x, float y) {
  events->InjectPointerUp({x, y});
  player->Step(1);
}
void UiTest::Click(float x, float y) {
  // Press and release fall in separate frames, so a click advances the player by two.
  Press(x, y);
  Release(x, y);
}

}  // namespace uitest
