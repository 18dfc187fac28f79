#pragma once
// Counts heap allocations while enabled. Include in exactly one source file of
// a benchmark program: it replaces the global operator new.
#include <atomic>
#include <cstdlib>
#include <new>

namespace bench_support {
inline std::atomic<long long> g_allocations{0};
inline std::atomic<bool> g_counting{false};
}  // namespace bench_support

// GCC cannot see that these replace the global pair, and warns that free()
// meets memory from operator new.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (bench_support::g_counting.load(std::memory_order_relaxed)) ++bench_support::g_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// The nothrow form too (std::stable_sort's scratch buffer uses it): otherwise
// the runtime's own would allocate what the free() below gives back.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (bench_support::g_counting.load(std::memory_order_relaxed)) ++bench_support::g_allocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
