/*
 * Allows or forbids a pair of layers in both layers' rows, so Collides answers the same in either
 * order.
 */
#include "engine/physics/layer_matrix.h"

namespace engine {

void LayerCollisionMatrix::Ignore(int a, int b, bool ignore) {
  if (!Valid(a) || !Valid(b)) return;
  const uint32_t bitB = 1u << b, bitA = 1u << a;
  auto& rowA = rows_[static_cast<size_t>(a)];
  auto& rowB = rows_[static_cast<size_t>(b)];
  if (ignore) {
    rowA &= ~bitB;
    rowB &= ~bitA;
  } else {
    rowA |= bitB;
    rowB |= bitA;
  }
}

}  // namespace engine
