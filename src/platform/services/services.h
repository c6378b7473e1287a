#pragma once
// What every outside service shares: the data folder, answers delivered on
// the main thread, and the slot that holds the current instance.
//
// Each service has an interface (IAnalytics, IAds, ...) with a static Get()
// returning the current instance and Set() replacing it (null puts a fresh
// local one back). Between tests every slot is emptied, the data folder
// cleared and pending answers dropped. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace eng {

class Services {
 public:
  // The folder where local services keep their files (analytics log, remote
  // configuration, cloud saves). Empty: no folder; services keep what they
  // must in memory.
  static void SetDataDir(std::string dir);
  static const std::string& DataDir();
  // dir/relative, or empty when there is no folder.
  static std::string DataPath(std::string_view relative);

  // Runs f on the main thread once `delaySeconds` of real (unscaled) time
  // have passed: at the start of the next frame when the delay is 0 or
  // less, else at the start of the first frame after the frame whose clock
  // reached the delay. Never inside the call.
  static void PostAfter(double delaySeconds, std::function<void()> f);
  // Timed answers not yet posted.
  static size_t PendingTimed();
  // Queues the timed answers that are due for the next frame's delivery;
  // called by the frame.
  static void QueueDueAnswers();
};

namespace detail {

// Answers of a local service are dropped once that service is destroyed
// (a test replaced it), so a late answer never reaches freed state.
class ServiceLife {
 public:
  ServiceLife() = default;
  ServiceLife(const ServiceLife&) = delete;
  ServiceLife& operator=(const ServiceLife&) = delete;
  std::function<void()> Guard(std::function<void()> f) const {
    return [w = std::weak_ptr<const int>(token_), f = std::move(f)] {
      if (!w.expired()) f();
    };
  }
  // Expires with the service, for objects it hands out (ads, banners).
  std::weak_ptr<const int> Watch() const { return token_; }

 private:
  std::shared_ptr<const int> token_ = std::make_shared<const int>(0);
};

template <class I, class Local>
struct ServiceSlot {
  std::shared_ptr<I> instance;
  I& Get() {
    if (!instance) instance = std::make_shared<Local>();
    return *instance;
  }
  void Set(std::shared_ptr<I> s) { instance = std::move(s); }
  Local* AsLocal() { return dynamic_cast<Local*>(&Get()); }
};

}  // namespace detail
}  // namespace eng
