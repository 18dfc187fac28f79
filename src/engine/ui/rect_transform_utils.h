#pragma once
#include "engine/math.h"

namespace engine::ui {
class RectTransform;
// The width and height of a UI rectangle; (0, 0) for none.
Vec2 GetRealSize(const RectTransform* rect);
}  // namespace engine::ui
