#pragma once
// Routines: C++20 coroutines resumed by the frame.
//
//   Routine Blink(Image* img) {
//     for (;;) { img->SetEnabled(!img->enabled()); co_await Seconds(0.5f); }
//   }
//   StartRoutine(Blink(icon));
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

#include <utility>

#include "platform/core/object.h"

namespace eng {

class Behaviour;
struct RoutineState;

enum class WaitKind : uint8_t {
  None,         // runnable now
  NextFrame,    // the next frame's update phase
  Seconds,      // game (scaled) time
  RealSeconds,  // unscaled time
  EndOfFrame,
  NextFixedStep,
  Until,  // predicate checked every update phase
  Child,  // another routine finishing
};

class Routine {
 public:
  struct promise_type {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    WaitKind wait = WaitKind::None;
    double until = 0;           // Seconds / RealSeconds deadline
    uint64_t readyFrame = 0;    // never resumed before this frame
    std::function<bool()> pred;  // Until
    std::shared_ptr<RoutineState> child;
    RoutineState* self = nullptr;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (h_) h_.destroy();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  ~Routine() {
    if (h_) h_.destroy();
  }
  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return bool(h_); }

  // `co_await Child()` inside a routine runs the child at once and waits for
  // it to finish.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// The running state of a started routine, shared with its handle.
struct RoutineState {
  Routine::Handle h;
  // A routine this one runs with `co_await Child()`: stopped with it. (One
  // awaited through its handle was started elsewhere and runs on.)
  std::shared_ptr<RoutineState> ownedChild;
  Ref<Behaviour> owner;
  bool hasOwner = false;
  bool done = false;
  bool stopped = false;
  bool running = false;
  bool isInvoke = false;
};

class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
  bool running() const { return s_ && !s_->done && !s_->stopped; }
  explicit operator bool() const { return running(); }
  void Stop();
  // `co_await handle` waits for a routine started elsewhere; stopping the
  // waiting routine leaves that one running.
  bool await_ready() const noexcept { return !running(); }
  bool await_suspend(Routine::Handle parent);
  void await_resume() const noexcept {}
  const std::shared_ptr<RoutineState>& state() const { return s_; }

 private:
  std::shared_ptr<RoutineState> s_;
};

namespace detail {
struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::WaitBase {
  void await_suspend(Routine::Handle h) const;
};
// Game time: stands still while the time scale is 0.
struct Seconds : detail::WaitBase {
  explicit Seconds(double s) : seconds(s) {}
  double seconds;
  void await_suspend(Routine::Handle h) const;
};
// Unscaled time: runs while the game is paused.
struct RealSeconds : detail::WaitBase {
  explicit RealSeconds(double s) : seconds(s) {}
  double seconds;
  void await_suspend(Routine::Handle h) const;
};
struct EndOfFrame : detail::WaitBase {
  void await_suspend(Routine::Handle h) const;
};
struct NextFixedStep : detail::WaitBase {
  void await_suspend(Routine::Handle h) const;
};
struct Until {
  explicit Until(std::function<bool()> p) : pred(std::move(p)) {}
  std::function<bool()> pred;
  bool await_ready() const { return pred(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

namespace detail {
// Stops a routine and the child it awaits; a running one finishes its step.
void StopRoutineState(RoutineState& s);
// Waits until game time reaches `at` (Invoke's schedule).
struct GameTimeAt : WaitBase {
  explicit GameTimeAt(double t) : at(t) {}
  double at;
  void await_suspend(Routine::Handle h) const;
};
}  // namespace detail

// Starts a routine that belongs to no behaviour (services, tests).
RoutineHandle StartGlobalRoutine(Routine r);

}  // namespace eng
