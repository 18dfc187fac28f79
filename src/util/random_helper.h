#pragma once

class RandomHelper {
 public:
  // A uniform random integer with min ≤ n < max; min when max ≤ min.
  // Each thread draws from its own generator, seeded from the system.
  static int RangeInt(int min, int max);
};
