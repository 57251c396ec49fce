#pragma once
// Counts heap allocations for a benchmark program at the C allocator: include this in exactly
// one file of the program, and read AllocationCount() around the measured loop.
//
// The program's own malloc, calloc, realloc, free and the aligned forms stand in for the C
// library's (an executable's definitions take the place of the shared library's for every
// caller), count, and pass on to glibc's __libc_* entry points. So allocations made by
// operator new, by ICU and by every other library are seen, not only those of our own code.

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
}

namespace rada::bench {

inline std::atomic<long> g_allocations{0};
inline std::atomic<long> g_frees{0};

// Blocks handed out so far: malloc, calloc, the aligned forms, and realloc when it allocates.
inline long AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }
// Blocks given back so far: free, and realloc when it frees.
inline long FreeCount() { return g_frees.load(std::memory_order_relaxed); }

inline void CountAllocation() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
inline void CountFree() { g_frees.fetch_add(1, std::memory_order_relaxed); }

}  // namespace rada::bench

extern "C" {

void* malloc(size_t size) noexcept {
  rada::bench::CountAllocation();
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
  rada::bench::CountAllocation();
  return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) noexcept {
  // A move to a new block is a free and an allocation; growing in place is neither, but which
  // one happens is the allocator's business, so every call that keeps a block counts as one.
  if (p == nullptr) {
    rada::bench::CountAllocation();
  } else if (size == 0) {
    rada::bench::CountFree();
  } else {
    rada::bench::CountAllocation();
    rada::bench::CountFree();
  }
  return __libc_realloc(p, size);
}

void free(void* p) noexcept {
  if (p != nullptr) rada::bench::CountFree();
  __libc_free(p);
}

void* memalign(size_t alignment, size_t size) noexcept {
  rada::bench::CountAllocation();
  return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  rada::bench::CountAllocation();
  return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  rada::bench::CountAllocation();
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr && size != 0) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
