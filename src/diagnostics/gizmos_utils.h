#pragma once
// Helper drawings for the scene markers.
#include "diagnostics/gizmos.h"

class GizmosUtils {
 public:
  // The outline of a rectangle on the horizontal plane at `worldHeight`, in
  // the gizmos' colour, with corners (x ∓ width/2, worldHeight, y ∓ height/2):
  // the rectangle's "y" is the world z axis.
  static void DrawRect(diagnostics::Gizmos& gizmos, float x, float y, float width, float height, float worldHeight);
};
