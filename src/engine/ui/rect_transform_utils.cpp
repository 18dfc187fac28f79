/*
 * Reads a rectangle's current size, treating one pending destruction like none.
 */
#include "engine/ui/rect_transform_utils.h"

#include "engine/ui/rect_transform.h"

namespace engine::ui {
Vec2 GetRealSize(const RectTransform* rect) {
  if (!rect || rect->destroyPending()) return {0, 0};
  return rect->size();
}
}  // namespace engine::ui
