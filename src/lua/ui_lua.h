#pragma once
namespace lua {
class State;
// The UI toolkit for scripts: rectangles, canvases, graphics, controls,
// layout, the event system with pointer injection, and RectTransformUtils.
void RegisterUiClasses(State& state);
}  // namespace lua
