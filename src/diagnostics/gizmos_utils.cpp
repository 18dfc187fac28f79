/*
 * Turns a centre and a size into four lines joined end to end, so the outline closes.
 */
#include "diagnostics/gizmos_utils.h"

void GizmosUtils::DrawRect(diagnostics::Gizmos& g, float x, float y, float width, float height, float worldHeight) {
  // A centre x of 10 with a width of 4 gives edges at 8 and 12.
  const float x0 = x - width / 2, x1 = x + width / 2, z0 = y - height / 2, z1 = y + height / 2;
  const engine::Vec3 a{x0, worldHeight, z0}, b{x1, worldHeight, z0}, c{x1, worldHeight, z1}, d{x0, worldHeight, z1};
  g.DrawLine(a, b);
  g.DrawLine(b, c);
  g.DrawLine(c, d);
  g.DrawLine(d, a);
}
