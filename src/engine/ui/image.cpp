/*
 * Turns a sprite, or a plain colour without one, into vertices for the drawing helper.
 * OnPopulateMesh takes the rectangle and the tint, then hands them to one of four builders
 * according to the type. The sliced and tiled builders fall back to one stretched quad when the
 * sprite or the size does not suit them. Sprite regions are kept in pixels and become texture
 * fractions just before vertices are written. Separately, a snapshot of the drawing settings is
 * compared with the last built one to tell whether the content has changed.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Covers the whole texture with one sprite, measured in pixels. A null texture gives a null
// sprite, so callers must check the result.
std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, std::string name) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->name = name.empty() ? texture->name : std::move(name);
  s->rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  // The move comes last because the name and the size above are still read through this pointer.
  s->texture = std::move(texture);
  return s;
}

std::shared_ptr<Texture2D> Image::mainTexture() const { return sprite ? sprite->texture : nullptr; }

// The values are listed in the order of Built's fields, since aggregate initialisation pairs them
// by position. The sprite is recorded as a bare pointer, for comparison only: it does not keep the
// sprite alive, and edits inside the same Sprite do not show up as a change.
Image::Built Image::Now() const {
  return {sprite.get(), type, preserveAspect, fillCenter, fillClockwise, fillMethod, fillAmount, fillOrigin};
}
// Before the first ContentBuilt the snapshot holds an amount of -1, which differs from the default
// fillAmount of 1, so a fresh Image counts as changed.
bool Image::ContentChanged() { return !(Now() == built_); }
void Image::ContentBuilt() { built_ = Now(); }

// One unit per sprite pixel. LayoutSizesOf reads this as the preferred size of a node whose
// Graphic is an Image.
Vec2 Image::preferredSize() {
  if (!sprite) return {0, 0};
  return {sprite->rect.width, sprite->rect.height};
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, sprite->rect.width);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, sprite->rect.height);
}

// Fits the sprite's proportions inside r and centres the result. A sprite without a positive size
// leaves r as it is, which also keeps the divisions below away from zero.
Rect Image::DrawingRect(const Rect& r) const {
  if (!preserveAspect || !sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) return r;
  const float aspect = sprite->rect.width / sprite->rect.height;
  Rect out = r;
  // A 200x100 sprite has aspect 2. In a 300x100 rectangle the ratio 3 is larger, so the width
  // becomes 200 and x moves by 50; in 100x100 the height becomes 50 and y moves by 25.
  if (r.width / std::max(r.height, 1e-6f) > aspect) {
    out.width = r.height * aspect;
    out.x = r.x + (r.width - out.width) * 0.5f;
  } else {
    out.height = r.width / aspect;
    out.y = r.y + (r.height - out.height) * 0.5f;
  }
  return out;
}

namespace {

// Texture coordinates of a sprite region.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// Pixels 32 to 64 of a texture 128 wide become 0.25 to 0.5. Without a sprite or texture the full 0
// to 1 range is returned.
UvRect UvOf(const Sprite* s) {
  if (!s || !s->texture) return {};
  const float tw = static_cast<float>(s->texture->width()), th = static_cast<float>(s->texture->height());
  return {s->rect.x / tw, s->rect.y / th, s->rect.xMax() / tw, s->rect.yMax() / th};
}

void Quad(VertexHelper& vh, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Rgba32 c) {
  // Corners run bottom-left, top-left, top-right, bottom-right, clockwise with y up. The radial
  // fan below keeps the same winding.
  const UIVertex q[4] = {{{x0, y0, 0}, c, {u0, v0}}, {{x0, y1, 0}, c, {u0, v1}}, {{x1, y1, 0}, c, {u1, v1}},
                         {{x1, y0, 0}, c, {u1, v0}}};
  vh.AddQuad(q);
}

}  // namespace

void Image::OnPopulateMesh(VertexHelper& vh) {
  RectTransform* rt = rectTransform();
  // No sprite at all still draws the plain colour; only a sprite lacking its texture stops here.
  if (!rt || (sprite && !sprite->texture)) return;
  const Rect r = rt->rect();
  const Rgba32 c = ToColor32(color);
  switch (type) {
    // Only the simple and filled types honour preserveAspect; the sliced and tiled ones get the
    // full rectangle.
    case Type::Simple: Simple(vh, DrawingRect(r), c); break;
    case Type::Sliced: Sliced(vh, r, c); break;
    case Type::Tiled: Tiled(vh, r, c); break;
    case Type::Filled: Filled(vh, DrawingRect(r), c); break;
  }
}

void Image::Simple(VertexHelper& vh, const Rect& r, Rgba32 c) const {
  const UvRect uv = UvOf(sprite.get());
  Quad(vh, r.xMin(), r.yMin(), r.xMax(), r.yMax(), uv.u0, uv.v0, uv.u1, uv.v1, c);
}

void Image::Sliced(VertexHelper& vh, const Rect& r, Rgba32 c) const {
  if (!sprite || !sprite->hasBorder() || !sprite->texture) return Simple(vh, r, c);
  const float tw = static_cast<float>(sprite->texture->width()), th = static_cast<float>(sprite->texture->height());
  // Border order is left, bottom, right, top.
  float l = sprite->border[0], b = sprite->border[1], rr = sprite->border[2], t = sprite->border[3];
  // Borders wider than the rectangle shrink in proportion.
  if (l + rr > r.width && l + rr > 0) {
    // Borders of 30 and 30 in a width of 40 give k = 2/3, so each side takes 20 and the middle
    // column has no width left.
    const float k = r.width / (l + rr);
    l *= k;
    rr *= k;
  }
  if (b + t > r.height && b + t > 0) {
    const float k = r.height / (b + t);
    b *= k;
    t *= k;
  }
  const Rect& s = sprite->rect;
  const float xs[4] = {r.xMin(), r.xMin() + l, r.xMax() - rr, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + b, r.yMax() - t, r.yMax()};
  // Texture cuts use the unshrunk borders, so a shrunken corner shows its whole artwork squeezed
  // rather than cropped.
  const float us[4] = {s.x / tw, (s.x + sprite->border[0]) / tw, (s.xMax() - sprite->border[2]) / tw, s.xMax() / tw};
  const float vs[4] = {s.y / th, (s.y + sprite->border[1]) / th, (s.yMax() - sprite->border[3]) / th, s.yMax() / th};
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y) {
      if (x == 1 && y == 1 && !fillCenter) continue;
      // Skips cells that have no area, such as the middle after shrinking or a side whose border
      // is zero.
      if (xs[x + 1] - xs[x] <= 0 || ys[y + 1] - ys[y] <= 0) continue;
      Quad(vh, xs[x], ys[y], xs[x + 1], ys[y + 1], us[x], vs[y], us[x + 1], vs[y + 1], c);
    }
}

void Image::Tiled(VertexHelper& vh, const Rect& r, Rgba32 c) const {
  if (!sprite || sprite->rect.width <= 0 || sprite->rect.height <= 0) return Simple(vh, r, c);
  const UvRect uv = UvOf(sprite.get());
  const float w = sprite->rect.width, h = sprite->rect.height;
  // Bounded: a tiny sprite over a huge rectangle would make millions of quads.
  constexpr int kMaxTiles = 4096;
  // Rounded up so that a partial tile covers the remainder: 250 units over a 100 pixel sprite need
  // 3 columns.
  const int nx = static_cast<int>(std::ceil(r.width / w)), ny = static_cast<int>(std::ceil(r.height / h));
  if (static_cast<long>(nx) * ny > kMaxTiles) return Simple(vh, r, c);
  for (int ix = 0; ix < nx; ++ix)
    for (int iy = 0; iy < ny; ++iy) {
      const float x0 = r.xMin() + ix * w, y0 = r.yMin() + iy * h;
      // The last column and row are cut at the rectangle, and the texture range below shrinks by
      // the same share. In the 250 unit example the third tile is 50 wide and shows half of the
      // sprite.
      const float x1 = std::min(x0 + w, r.xMax()), y1 = std::min(y0 + h, r.yMax());
      Quad(vh, x0, y0, x1, y1, uv.u0, uv.v0, uv.u0 + (uv.u1 - uv.u0) * (x1 - x0) / w, uv.v0 + (uv.v1 - uv.v0) * (y1 - y0) / h, c);
    }
}

void Image::Filled(VertexHelper& vh, const Rect& r, Rgba32 c) const {
  const float amount = std::clamp(fillAmount.value(), 0.0f, 1.0f);
  if (amount <= 0) return;
  const UvRect uv = UvOf(sprite.get());
  auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    float x0 = r.xMin(), x1 = r.xMax(), y0 = r.yMin(), y1 = r.yMax();
    float u0 = uv.u0, u1 = uv.u1, v0 = uv.v0, v1 = uv.v1;
    // Origin 1 means right or top; other values fill from the left or bottom.
    const bool fromFar = fillOrigin == 1;
    if (fillMethod == FillMethod::Horizontal) {
      if (fromFar) {
        // Position and texture coordinate move together, so the sprite is cropped, not squashed.
        // At amount 0.25 over 0 to 100 the quad spans 75 to 100 here, and 0 to 25 from the near
        // side.
        x0 = lerp(x1, x0, amount);
        u0 = lerp(u1, u0, amount);
      } else {
        x1 = lerp(x0, x1, amount);
        u1 = lerp(u0, u1, amount);
      }
    } else if (fromFar) {
      y0 = lerp(y1, y0, amount);
      v0 = lerp(v1, v0, amount);
    } else {
      y1 = lerp(y0, y1, amount);
      v1 = lerp(v0, v1, amount);
    }
    Quad(vh, x0, y0, x1, y1, u0, v0, u1, v1, c);
    return;
  }
  // Radial fills: a fan from the centre (or a corner or edge midpoint for the
  // 90 and 180 degree kinds), cut by the swept angle.
  constexpr float kPi = 3.14159265358979f;
  float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f, startAngle = 0, sweep = 2 * kPi;
  if (fillMethod == FillMethod::Radial360) {
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};  // bottom, right, top, left
    startAngle = starts[std::clamp(fillOrigin.value(), 0, 3)];
  } else if (fillMethod == FillMethod::Radial180) {
    sweep = kPi;
    const float ox[4] = {0.5f, 1, 0.5f, 0}, oy[4] = {0, 0.5f, 1, 0.5f};
    const float starts[4] = {kPi, kPi / 2, 0, -kPi / 2};
    const int o = std::clamp(fillOrigin.value(), 0, 3);
    cx = r.x + r.width * ox[o];
    cy = r.y + r.height * oy[o];
    startAngle = starts[o];
    if (!fillClockwise) startAngle += kPi;
  } else {
    sweep = kPi / 2;
    const float ox[4] = {0, 0, 1, 1}, oy[4] = {0, 1, 1, 0};  // bottom-left, top-left, top-right, bottom-right
    // Clockwise from the bottom-left corner, the sweep starts straight up at 90 degrees and ends
    // at 0, along the bottom edge.
    const float starts[4] = {kPi / 2, 0, -kPi / 2, kPi};
    const int o = std::clamp(fillOrigin.value(), 0, 3);
    cx = r.x + r.width * ox[o];
    cy = r.y + r.height * oy[o];
    startAngle = starts[o];
    if (!fillClockwise) startAngle -= kPi / 2;
  }
  const float dir = fillClockwise ? -1.0f : 1.0f;
  if (fillMethod != FillMethod::Radial360 && !fillClockwise) {
    // Anticlockwise partial fills sweep from the other end of the arc.
    startAngle = startAngle + sweep;
  }
  const float total = sweep * amount;
  // A full turn takes 64 steps and half a turn 32; very small fills still get 2.
  const int steps = std::max(2, static_cast<int>(std::ceil(64 * total / (2 * kPi))));
  // The point on the rectangle's edge in a direction from the centre.
  auto edge = [&](float a) {
    const float dx = std::cos(a), dy = std::sin(a);
    // Keeps the nearest side hit by the ray. Components close to zero are skipped to avoid
    // dividing by them, and since sine and cosine are never both that small, t is always replaced.
    float t = 1e30f;
    if (dx > 1e-6f) t = std::min(t, (r.xMax() - cx) / dx);
    if (dx < -1e-6f) t = std::min(t, (r.xMin() - cx) / dx);
    if (dy > 1e-6f) t = std::min(t, (r.yMax() - cy) / dy);
    if (dy < -1e-6f) t = std::min(t, (r.yMin() - cy) / dy);
    return Vec2{cx + dx * t, cy + dy * t};
  };
  auto uvAt = [&](Vec2 p) {
    return Vec2{lerp(uv.u0, uv.u1, r.width > 0 ? (p.x - r.x) / r.width : 0), lerp(uv.v0, uv.v1, r.height > 0 ? (p.y - r.y) / r.height : 0)};
  };
  // Indices are relative to what the helper already holds, so the fan can follow earlier vertices.
  const int centre = vh.currentVertCount();
  vh.AddVert({cx, cy, 0}, c, uvAt({cx, cy}));
  // Corners lie between steps; sampling finely keeps the edge straight.
  for (int i = 0; i <= steps; ++i) {
    const float a = startAngle + dir * total * static_cast<float>(i) / static_cast<float>(steps);
    const Vec2 p = edge(a);
    vh.AddVert({p.x, p.y, 0}, c, uvAt(p));
    if (i > 0) {
      // Rim point i has index centre + i + 1, so each triangle joins the centre, the previous
      // point and this one. The anticlockwise branch swaps the last two to keep the winding the
      // same.
      if (fillClockwise) vh.AddTriangle(centre, centre + i, centre + i + 1);
      else vh.AddTriangle(centre, centre + i + 1, centre + i);
    }
  }
}

}  // namespace engine::ui
