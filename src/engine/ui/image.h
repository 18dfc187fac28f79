#pragma once
// Image: a sprite (or a plain colour when it has none) drawn simple,
// nine-sliced, tiled or filled.
#include <memory>
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

class Image : public Graphic {
 public:
  const char* TypeName() const override { return "Image"; }
  enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };
  // Horizontal: Left, Right. Vertical: Bottom, Top. Radial: Bottom, Right, Top, Left.
  enum class Origin { Origin0 = 0, Origin1 = 1, Origin2 = 2, Origin3 = 3 };

  // None draws the plain colour; a sprite whose texture could not be found
  // (a template named one that does not exist) draws nothing.
  Watched<std::shared_ptr<Sprite>> sprite{this};
  Watched<Type> type{this, Type::Simple};
  Watched<bool> preserveAspect{this, false};
  Watched<bool> fillCenter{this, true};
  Watched<FillMethod> fillMethod{this, FillMethod::Radial360};
  Watched<float> fillAmount{this, 1};
  Watched<bool> fillClockwise{this, true};
  Watched<int> fillOrigin{this, 0};

  std::shared_ptr<Texture2D> mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;
  Vec2 preferredSize() override;
  // Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

 protected:
  bool ContentChanged() override;
  void ContentBuilt() override;

 private:
  void Simple(VertexHelper& vh, const Rect& r, Rgba32 c) const;
  void Sliced(VertexHelper& vh, const Rect& r, Rgba32 c) const;
  void Tiled(VertexHelper& vh, const Rect& r, Rgba32 c) const;
  void Filled(VertexHelper& vh, const Rect& r, Rgba32 c) const;
  Rect DrawingRect(const Rect& r) const;

  struct Built {
    Sprite* sprite = nullptr;
    Type type = Type::Simple;
    bool preserveAspect = false, fillCenter = true, clockwise = true;
    FillMethod method = FillMethod::Radial360;
    float amount = -1;
    int origin = 0;
    bool operator==(const Built&) const = default;
  } built_;
  Built Now() const;
};

}  // namespace engine::ui
