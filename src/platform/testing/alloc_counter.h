#pragma once
// Heap allocations counted where they all meet: the C allocator. operator
// new, the C++ library, Bullet and the C library all end up here, so each
// allocation counts once. Include in exactly one file of a program.
#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace alloc_counter {
inline std::atomic<long long> allocations{0};
inline std::atomic<bool> counting{false};
inline void Note() {
  if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}

// Counts the allocations made while it lives, on every thread.
struct Scope {
  long long start;
  Scope() : start(allocations.load()) { counting = true; }
  long long Stop() {
    counting = false;
    return allocations.load() - start;
  }
};
}  // namespace alloc_counter

// A sanitizer brings its own allocator, which must not be bypassed: there
// its allocation hook counts instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOC_COUNTER_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ALLOC_COUNTER_SANITIZED 1
#endif
#endif

#ifdef ALLOC_COUNTER_SANITIZED
#include <sanitizer/allocator_interface.h>
namespace alloc_counter {
inline void OnAllocation(const volatile void*, std::size_t) { Note(); }
inline const int hooked = __sanitizer_install_malloc_and_free_hooks(OnAllocation, nullptr);
}  // namespace alloc_counter
#else
extern "C" {
void* malloc(std::size_t n) {
  alloc_counter::Note();
  return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
  alloc_counter::Note();
  return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
  alloc_counter::Note();
  return __libc_realloc(p, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
  alloc_counter::Note();
  return __libc_memalign(alignment, n);
}
void* memalign(std::size_t alignment, std::size_t n) {
  alloc_counter::Note();
  return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return EINVAL;
  alloc_counter::Note();
  void* p = __libc_memalign(alignment, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
}
#endif
