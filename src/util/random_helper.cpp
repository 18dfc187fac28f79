/*
 * Turns a half-open range into the inclusive one that uniform_int_distribution takes.
 */
#include "util/random_helper.h"

#include <random>

int RandomHelper::RangeInt(int min, int max) {
  if (max <= min) return min;
  thread_local std::mt19937 engine{std::random_device{}()};
  return std::uniform_int_distribution<int>(min, max - 1)(engine);
}
