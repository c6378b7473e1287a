#pragma once
// Game events with subscribe and unsubscribe.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace eng {

template <class... Args>
class Signal {
 public:
  using Id = uint64_t;
  Id Subscribe(std::function<void(Args...)> f) {
    slots_.push_back({++next_, std::move(f)});
    return next_;
  }
  void Unsubscribe(Id id) {
    for (auto& s : slots_)
      if (s.id == id) s.id = 0;  // removed after any invocation in flight
    if (depth_ == 0) Compact();
  }
  // Listeners added while invoking are called from the next invocation on;
  // listeners removed while invoking are not called.
  void Invoke(Args... args) {
    ++depth_;
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
      if (slots_[i].id == 0) continue;
      auto f = slots_[i].f;  // a listener may unsubscribe itself
      f(args...);
    }
    if (--depth_ == 0) Compact();
  }
  void operator()(Args... args) { Invoke(args...); }
  void Clear() {
    for (auto& s : slots_) s.id = 0;
    if (depth_ == 0) Compact();
  }
  size_t listenerCount() const {
    return size_t(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.id != 0; }));
  }

 private:
  struct Slot {
    Id id;
    std::function<void(Args...)> f;
  };
  void Compact() {
    slots_.erase(std::remove_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.id == 0; }), slots_.end());
  }
  std::vector<Slot> slots_;
  Id next_ = 0;
  int depth_ = 0;
};

}  // namespace eng
