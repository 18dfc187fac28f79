/*
 * Turns the stored box, circle and polygon values into Box2D shapes when Collider2D::Rebuild calls
 * AddShapes with a body, an offset in that body's space and a scale without signs. The setters
 * store a value first and rebuild only a collider that is already built.
 */
#include <box2d/box2d.h>

#include <cmath>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/physics2d/physics2d.h"

namespace engine {

void BoxCollider2D::AddShapes(b2Body* body, Vec2 offset, Vec2 scale) {
  b2PolygonShape box;
  // SetAsBox takes half sizes: size 2 at scale 3 gives 3. The floor keeps a flat box from having
  // no area.
  box.SetAsBox(std::max(size_.x * scale.x * 0.5f, 1e-3f), std::max(size_.y * scale.y * 0.5f, 1e-3f),
               {offset.x, offset.y}, 0);
  AddFixture(body, &box);
}

void CircleCollider2D::SetRadius(float r) {
  radius_ = std::fabs(r);
  if (built()) Rebuild();
}

void CircleCollider2D::AddShapes(b2Body* body, Vec2 offset, Vec2 scale) {
  b2CircleShape circle;
  // A circle cannot stretch, so the larger axis counts: radius 0.5 at scale (2, 3) gives 1.5.
  circle.m_radius = std::max(radius_ * std::max(scale.x, scale.y), 1e-3f);
  circle.m_p = {offset.x, offset.y};
  AddFixture(body, &circle);
}

bool PolygonCollider2D::SetPoints(std::vector<Vec2> points) {
  const std::string where = "PolygonCollider2D on " + node()->name();
  if (points.size() < 3 || points.size() > b2_maxPolygonVertices) {
    platform_log::Write(LogLevel::Error, where + ": an outline needs 3 to " + std::to_string(b2_maxPolygonVertices) +
                                             " points, not " + std::to_string(points.size()));
    return false;
  }
  // Box2D takes convex outlines only: every turn must go the same way.
  float sign = 0;
  for (size_t i = 0; i < points.size(); ++i) {
    const Vec2 a = points[i], b = points[(i + 1) % points.size()], c = points[(i + 2) % points.size()];
    // The cross product of two successive edges is positive for a left turn and negative for a
    // right one; near zero means points in line or repeated. Either winding is accepted.
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (std::fabs(cross) < 1e-6f || (sign != 0 && (cross > 0) != (sign > 0))) {
      platform_log::Write(LogLevel::Error, where + ": the outline is not convex (at point " + std::to_string(i + 2) + ")");
      return false;
    }
    sign = cross;
  }
  // Stored only after the checks, so a refused outline leaves the old one in place.
  points_ = std::move(points);
  if (built()) Rebuild();
  return true;
}

void PolygonCollider2D::AddShapes(b2Body* body, Vec2 offset, Vec2 scale) {
  b2Vec2 v[b2_maxPolygonVertices];
  for (size_t i = 0; i < points_.size(); ++i)
    v[i] = {points_[i].x * scale.x + offset.x, points_[i].y * scale.y + offset.y};
  b2PolygonShape polygon;
  polygon.Set(v, static_cast<int32>(points_.size()));
  AddFixture(body, &polygon);
}

}  // namespace engine
