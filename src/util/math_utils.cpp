/*
 * Moves the wanted decimals before the point, cuts off the rest and divides back.
 */
#include "util/math_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

double MathUtils::Truncate(double number, int digits) {
  int32_t p = 1;
  // Nine digits is the limit because 10^10 would overflow the 32-bit factor.
  for (int i = std::clamp(digits, 0, 9); i > 0; --i) p *= 10;
  double scaled = number * p;
  double nearest = std::round(scaled);
  // number × p carries the representation error of number (0.29 × 100 = 28.999999999999996).
  if (std::fabs(scaled - nearest) <= 1e-9 * std::max(1.0, std::fabs(scaled))) scaled = nearest;
  return std::trunc(scaled) / p;
}
