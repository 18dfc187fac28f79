#pragma once

class MathUtils {
 public:
  // The number truncated towards zero to `digits` decimal places (0 to 9;
  // others are clamped). A product that lies within rounding noise of a whole
  // number counts as that number, so (0.29, 2) gives 0.29 and not 0.28.
  static double Truncate(double number, int digits);
};
