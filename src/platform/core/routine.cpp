#include "platform/core/routine.h"

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace eng {
namespace detail {
int CurrentRoutinePhase();
uint64_t FixedStepCount();
}  // namespace detail

void Routine::promise_type::unhandled_exception() {
  Log::Error("a routine ended with an exception");
}

bool Routine::await_suspend(Handle parent) {
  Behaviour* owner = nullptr;
  if (parent.promise().self && parent.promise().self->hasOwner) owner = parent.promise().self->owner.get();
  auto child = World::Get().Start(std::move(*this), owner);
  // The child may have stopped the parent (or destroyed the owner): suspend,
  // so the parent's frame is dropped instead of running on.
  if (parent.promise().self && parent.promise().self->stopped) return true;
  if (child->done || child->stopped) return false;  // finished at once: go on without a frame
  if (parent.promise().self) parent.promise().self->ownedChild = child;
  parent.promise().wait = WaitKind::Child;
  parent.promise().child = std::move(child);
  return true;
}

namespace detail {
void StopRoutineState(RoutineState& s) {
  // Iterative: a chain of children is stopped top down.
  for (RoutineState* cur = &s; cur;) {
    std::shared_ptr<RoutineState> child = std::move(cur->ownedChild);
    if (!cur->done && !cur->stopped) {
      cur->stopped = true;
      if (!cur->running && cur->h) {
        cur->h.destroy();
        cur->h = {};
      }
    }
    cur = child.get();
  }
}

void GameTimeAt::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::Seconds;
  h.promise().until = at;
  h.promise().readyFrame = Time::frameCount + 1;
}
}  // namespace detail

void RoutineHandle::Stop() {
  if (s_) detail::StopRoutineState(*s_);
}

bool RoutineHandle::await_suspend(Routine::Handle parent) {
  parent.promise().wait = WaitKind::Child;
  parent.promise().child = s_;
  return true;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::NextFrame;
  h.promise().readyFrame = Time::frameCount + 1;
}

void Seconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::Seconds;
  h.promise().until = Time::time + seconds;
  h.promise().readyFrame = Time::frameCount + 1;
}

void RealSeconds::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::RealSeconds;
  h.promise().until = Time::realtimeSinceStartup + seconds;
  h.promise().readyFrame = Time::frameCount + 1;
}

void EndOfFrame::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::EndOfFrame;
  // Asked for from the end-of-frame phase itself: the next frame's end.
  h.promise().readyFrame = Time::frameCount + (detail::CurrentRoutinePhase() == 3 ? 1 : 0);
}

void NextFixedStep::await_suspend(Routine::Handle h) const {
  h.promise().wait = WaitKind::NextFixedStep;
  h.promise().until = double(detail::FixedStepCount() + 1);
}

void Until::await_suspend(Routine::Handle h) {
  h.promise().wait = WaitKind::Until;
  h.promise().pred = std::move(pred);
}

RoutineHandle StartGlobalRoutine(Routine r) { return RoutineHandle(World::Get().Start(std::move(r), nullptr)); }

// --- Behaviour routines ---

RoutineHandle Behaviour::StartRoutine(Routine r) { return RoutineHandle(World::Get().Start(std::move(r), this)); }

void Behaviour::StopRoutine(const RoutineHandle& h) {
  RoutineHandle copy = h;
  copy.Stop();
}

void Behaviour::StopAllRoutines() { World::Get().StopRoutinesOf(this); }

namespace {
Routine InvokeAfter(std::function<void()> f, float delay) {
  co_await Seconds(delay);
  f();
}
// Each due time is the last due time plus the period, so the calls keep
// their schedule however late each frame reaches it.
Routine InvokeEvery(std::function<void()> f, float delay, float period) {
  double due = Time::time + delay;
  co_await detail::GameTimeAt(due);
  for (;;) {
    f();
    due += period;
    co_await detail::GameTimeAt(due);
  }
}
}  // namespace

RoutineHandle Behaviour::Invoke(std::function<void()> f, float delay) {
  return RoutineHandle(World::Get().Start(InvokeAfter(std::move(f), delay), this, true));
}

RoutineHandle Behaviour::InvokeRepeating(std::function<void()> f, float delay, float period) {
  if (period <= 0) {
    Log::Error("InvokeRepeating: the period must be above zero");
    return {};
  }
  return RoutineHandle(World::Get().Start(InvokeEvery(std::move(f), delay, period), this, true));
}

void Behaviour::CancelInvoke() { World::Get().StopRoutinesOf(this, true); }
bool Behaviour::IsInvoking() const { return World::Get().HasInvokes(this); }

}  // namespace eng
