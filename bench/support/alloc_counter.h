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
// Every form that a replaced delete may meet must come from malloc too (the
// standard library's temporary buffers use the nothrow form).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  if (bench_support::g_counting.load(std::memory_order_relaxed)) ++bench_support::g_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
// Over-aligned types (cache-line aligned vertices, for one) come here.
void* operator new(std::size_t n, std::align_val_t align) {
  if (bench_support::g_counting.load(std::memory_order_relaxed)) ++bench_support::g_allocations;
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (n + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, std::align_val_t align, const std::nothrow_t&) noexcept {
  try {
    return operator new(n, align);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, std::align_val_t align) { return operator new(n, align); }
void* operator new[](std::size_t n, std::align_val_t align, const std::nothrow_t& tag) noexcept {
  return operator new(n, align, tag);
}
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
