#pragma once
// Counts heap allocations at the C level for a benchmark program: every malloc, calloc, realloc
// and aligned allocation, so operator new (which allocates through malloc) and C libraries are
// counted alike. Include this in exactly one file of the program, and read MallocCount() around
// the measured loop. glibc only: the calls are passed on to glibc's own allocator.

#include <atomic>
#include <cstddef>

namespace rada::bench {

inline std::atomic<long> g_mallocs{0};

inline long MallocCount() { return g_mallocs.load(std::memory_order_relaxed); }

}  // namespace rada::bench

extern "C" {
void* __libc_malloc(size_t n);
void* __libc_calloc(size_t count, size_t n);
void* __libc_realloc(void* p, size_t n);
void* __libc_memalign(size_t alignment, size_t n);

void* malloc(size_t n) {
  rada::bench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t count, size_t n) {
  rada::bench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) {
  rada::bench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void* aligned_alloc(size_t alignment, size_t n) {
  rada::bench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, n);
}
void* memalign(size_t alignment, size_t n) {
  rada::bench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
  rada::bench::g_mallocs.fetch_add(1, std::memory_order_relaxed);
  void* p = __libc_memalign(alignment, n);
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}
}
