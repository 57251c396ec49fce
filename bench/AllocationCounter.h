#pragma once
// Counts heap allocations for a benchmark program: include this in exactly one file of the
// program, and read AllocationCount() around the measured loop.

#include <atomic>
#include <cstdlib>
#include <new>

namespace rada::bench {

inline std::atomic<long> g_allocations{0};

inline long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace rada::bench

void* operator new(std::size_t n) {
  rada::bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// The replaced operator new above allocates with malloc, so free is the matching release.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
