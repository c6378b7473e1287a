#pragma once
// Outside answers (services, worker threads) are posted here and run on the
// main thread at the start of the next frame.
#include <functional>

namespace eng {

struct MainThread {
  // Safe from any thread.
  static void Post(std::function<void()> f);
  // Runs what was queued before the call; called by the frame.
  static void Drain();
  static size_t Pending();
  // Drops what is queued without running it (between tests).
  static void Clear();
};

}  // namespace eng
