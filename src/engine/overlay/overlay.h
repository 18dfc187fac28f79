#pragma once
// The immediate-mode overlay (Dear ImGui), drawn over everything else in the
// frame. Code adds windows as callbacks that call ImGui between the frame's
// NewFrame and Render; with no window the overlay costs nothing.
#include <memory>
#include <string>
#include <string_view>

#include "engine/delegate.h"

namespace engine {

class Input;
class RenderDevice;

class Overlay {
 public:
  Overlay();
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Each entry draws its ImGui windows; they run in order every frame.
  HandlerChain<>& windows() { return windows_; }
  // Makes the characters of `utf8` drawable, from the font file at
  // `fontPath` (ImGui's own font has Latin only). False, logged, when the
  // font cannot be read; the texts then show without those glyphs.
  bool AddGlyphs(std::string_view utf8, const std::string& fontPath);

  // True when the pointer was over an overlay window in the last frame, so
  // the game should not take the click.
  bool wantsPointer() const;

  // Called by the frame renderer last in the frame.
  void Render(RenderDevice& device, const Input& input, float deltaTime);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  HandlerChain<> windows_;
};

}  // namespace engine
