// Bullet's small heap blocks, kept for reuse. Bullet pools its collision
// algorithms and manifolds, but the arrays inside them (a compound's child
// algorithms and its traversal scratch, a compound ray's node stack) come
// from the heap, and a pair that the broadphase drops and finds again (a
// chassis bobbing in and out of the ground's bounds) makes them anew. Blocks
// Bullet frees go to a free list per power-of-two size and serve its next
// requests, so a running world stops calling the C allocator.
#include "platform/physics/internal/bullet_memory.h"

#include <LinearMath/btAlignedAllocator.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <thread>

namespace eng::phys {

namespace {

constexpr int kMinShift = 5;   // 32 bytes
constexpr int kMaxShift = 12;  // 4 KiB; larger blocks go straight back
constexpr int kClasses = kMaxShift - kMinShift + 1;
constexpr size_t kKeptBytesPerClass = size_t(512) << 10;

struct FreeBlock {
  FreeBlock* next;
};

// Plain data only: Bullet objects in statics are freed after our own
// statics are gone, so nothing here may have a destructor.
struct Lists {
  std::atomic_flag busy = ATOMIC_FLAG_INIT;
  FreeBlock* head[kClasses] = {};
  size_t count[kClasses] = {};
};
constinit Lists gLists;

struct Hold {
  Hold() {
    while (gLists.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  }
  ~Hold() { gLists.busy.clear(std::memory_order_release); }
};

void* Allocate(size_t size) {
  const int shift = std::max(kMinShift, int(std::bit_width(std::max<size_t>(size, 1) - 1)));
  if (shift > kMaxShift) return std::malloc(size);
  const int c = shift - kMinShift;
  {
    Hold hold;
    if (FreeBlock* b = gLists.head[c]) {
      gLists.head[c] = b->next;
      --gLists.count[c];
      return b;
    }
  }
  return std::malloc(size_t(1) << shift);
}

// A block's class comes from the C allocator's own record of its size, so a
// block Bullet took before this cache was installed is as good as ours: it
// holds at least the size of the class it is filed under.
void Release(void* p) {
  if (!p) return;
  const size_t usable = malloc_usable_size(p);
  const int shift = int(std::bit_width(usable)) - 1;
  if (shift >= kMinShift && shift <= kMaxShift) {
    const int c = shift - kMinShift;
    Hold hold;
    if (gLists.count[c] < (kKeptBytesPerClass >> shift)) {
      auto* b = static_cast<FreeBlock*>(p);
      b->next = gLists.head[c];
      gLists.head[c] = b;
      ++gLists.count[c];
      return;
    }
  }
  std::free(p);
}

}  // namespace

void KeepBulletBlocks() { btAlignedAllocSetCustom(&Allocate, &Release); }

}  // namespace eng::phys
