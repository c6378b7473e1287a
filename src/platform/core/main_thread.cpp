/*
 * Holds a mutex-guarded queue of callbacks that threads add to and Drain() runs in posting order.
 */
#include "platform/core/main_thread.h"

#include <mutex>
#include <vector>

namespace eng {
namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
}  // namespace

void MainThread::Post(std::function<void()> f) {
  std::lock_guard lock(g_mutex);
  g_queue.push_back(std::move(f));
}

void MainThread::Drain() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(g_mutex);
    // Swapping lets the callbacks run without the lock; one that calls Post() would otherwise lock
    // the mutex twice.
    batch.swap(g_queue);
  }
  // Answers posted while draining wait for the next frame.
  for (auto& f : batch) f();
}

void MainThread::Clear() {
  // Declared outside the locked block, so the callbacks and what they captured are destroyed after
  // the mutex is released.
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(g_mutex);
    dropped.swap(g_queue);
  }
}

size_t MainThread::Pending() {
  std::lock_guard lock(g_mutex);
  return g_queue.size();
}

}  // namespace eng
