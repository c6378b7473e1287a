/*
 * Casts the ground rays of the registered, active, awake wheels in one batch per physics step. Run
 * gathers each wheel's rays into a shared buffer and notes on the wheel where they start and what
 * they were made from. Take then hands the wheel its slice of the hits, or null when the batch
 * doesn't match its step or pose, so Run has to come first in the same step.
 */
#include "vehicle/wheel_ray_pass.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {

uint64_t StepKey() { return std::bit_cast<uint64_t>(eng::Time::fixedTime); }

}  // namespace

// Bitwise, so 0 and -0 count as different; a mismatch only costs the batched result.
bool WheelRayInputs::operator==(const WheelRayInputs& o) const {
  static_assert(sizeof(WheelRayInputs) == 26 * sizeof(float), "no padding to compare");
  return std::memcmp(this, &o, sizeof(WheelRayInputs)) == 0;
}

WheelRayPass& WheelRayPass::Get() {
  static WheelRayPass pass;
  return pass;
}

void WheelRayPass::Add(WheelController* w) { wheels_.push_back(w); }

void WheelRayPass::Remove(WheelController* w) {
  // Drops expired references along the way.
  std::erase_if(wheels_, [w](const eng::Ref<WheelController>& r) { return !r || r.get() == w; });
}

void WheelRayPass::Reset() {
  wheels_.clear();
  cast_ = false;
  count_ = 0;
  served_ = ownCasts_ = 0;
}

void WheelRayPass::Run() {
  step_ = StepKey();
  cast_ = true;
  count_ = 0;
  groupSizes_.clear();
  const eng::Rigidbody* group = nullptr;
  size_t live = 0;
  for (const eng::Ref<WheelController>& ref : wheels_) {
    WheelController* w = ref.get();
    if (!w) continue;
    // Closes gaps in place: live never passes the read position, so no unread entry is
    // overwritten.
    wheels_[live++] = ref;
    // Cleared before the skip below, so a skipped wheel can't keep last step's slot.
    w->batchFirst_ = -1;
    if (!w->initialized_ || !w->isActiveAndEnabled() || !w->parentRigidbody || w->parentRigidbody->IsSleeping())
      continue;
    const size_t at = count_;
    const size_t room = at + w->RayCount();
    if (commands_.size() < room) commands_.resize(room);
    w->batchInputs_ = w->RayInputsNow(w->trans_->position(), w->trans_->rotation());
    const size_t n = w->RayCommands(w->batchInputs_, commands_.data() + at);
    count_ = at + n;
    w->batchFirst_ = static_cast<long long>(at);
    // A car's wheels wake one after another: one group per car.
    if (w->parentRigidbody == group)
      groupSizes_.back() += uint32_t(n);
    else
      groupSizes_.push_back(uint32_t(n));
    group = w->parentRigidbody;
  }
  wheels_.resize(live);
  if (count_ == 0) return;
  if (hits_.size() < count_) hits_.resize(count_);
  // Two cars in turn, four wheels each with 24 rays, give group sizes {96, 96}.
  eng::Physics::RaycastGroups(std::span<const eng::RaycastCommand>(commands_.data(), count_), groupSizes_,
                              std::span<eng::RaycastHit>(hits_.data(), count_));
}

// The pointer holds only until the next Run, which overwrites or reallocates the hits.
const eng::RaycastHit* WheelRayPass::Take(WheelController& w, const WheelRayInputs& now, size_t n) {
  const long long first = w.batchFirst_;
  w.batchFirst_ = -1;  // once per step
  if (!cast_ || step_ != StepKey() || first < 0 || size_t(first) + n > count_ || !(w.batchInputs_ == now))
    return nullptr;
  ++served_;
  return hits_.data() + first;
}

void InstallWheelRayPass() { eng::World::Get().stages.rayPass = &WheelRayPass::Get(); }

void InstallDriving() {
  eng::InstallPhysics();
  InstallWheelRayPass();
}

ENG_STATIC_RESET([] { WheelRayPass::Get().Reset(); });

}  // namespace offroad
