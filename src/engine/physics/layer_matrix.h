#pragma once
// Which pairs of the 32 layers may touch. Symmetric; every pair collides
// until told otherwise.
#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

class LayerCollisionMatrix {
 public:
  LayerCollisionMatrix() { rows_.fill(kAllLayers); }
  // Layers outside 0..31 are ignored (logged by the caller's front door).
  void Ignore(int a, int b, bool ignore);
  bool Collides(int a, int b) const {
    if (!Valid(a) || !Valid(b)) return false;
    return (rows_[static_cast<size_t>(a)] >> b) & 1u;
  }
  static bool Valid(int layer) { return layer >= 0 && layer < 32; }
  static bool InMask(uint32_t mask, int layer) { return Valid(layer) && ((mask >> layer) & 1u); }

 private:
  std::array<uint32_t, 32> rows_;
};

}  // namespace engine
