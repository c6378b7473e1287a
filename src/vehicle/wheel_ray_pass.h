#pragma once
// Every wheel's rays of a fixed step, cast together as the frame's ray pass
// (before FixedUpdate): one transform sync, one broadphase query per car, the
// cars spread over the query workers. A wheel whose rays are still the ones
// cast here when it steps takes these answers; one whose rays changed in
// FixedUpdate (the car was moved, a wheel retuned), or a world without the
// pass, casts its own, with the same answers the pass would have given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/frame_stages.h"
#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace offroad {

class WheelController;

// Everything a wheel's rays of a step are made from, so a wheel can tell
// that its rays are the ones the ray pass cast without making them again.
struct WheelRayInputs {
  eng::Vector3 position{0, 0, 0};  // the controller's, in the world
  eng::Quaternion rotation{1, 0, 0, 0};
  eng::Vector3 up{0, 1, 0}, forward{0, 0, 1}, right{1, 0, 0}, inside{-1, 0, 0};  // the wheel's
  float springLength = 0, maxLength = 0, radius = 0, rimOffset = 0;
  int32_t mask = 0, single = 0;
  uint32_t scan = 0;  // bumped whenever the wheel's scan grid is re-built
  // Bit for bit, so a NaN never passes for unchanged.
  bool operator==(const WheelRayInputs& o) const;
};

class WheelRayPass final : public eng::IRayPass {
 public:
  static WheelRayPass& Get();
  void Run() override;

  void Add(WheelController* w);
  void Remove(WheelController* w);
  // The wheel's `n` answers from this step's pass when the rays made from
  // `now` are the rays the pass cast for it, else null. Valid until the
  // next pass.
  const eng::RaycastHit* Take(WheelController& w, const WheelRayInputs& now, size_t n);
  // Wheel steps served by the pass and wheel steps that cast their own
  // rays, since the last reset: a scene with cars should show no own casts.
  long long served() const { return served_; }
  long long ownCasts() const { return ownCasts_; }
  void CountOwnCast() { ++ownCasts_; }
  void ResetCounts() { served_ = ownCasts_ = 0; }
  void Reset();

 private:
  // Handles: a wheel freed without OnDestroy (a world reset) reads as null.
  std::vector<eng::Ref<WheelController>> wheels_;
  uint64_t step_ = 0;  // fixed-time bits of the step the batch was cast in
  bool cast_ = false;
  // The first `count_` are this step's; the storage only grows, so a step
  // writes each command once.
  std::vector<eng::RaycastCommand> commands_;
  std::vector<eng::RaycastHit> hits_;
  size_t count_ = 0;
  std::vector<uint32_t> groupSizes_;
  long long served_ = 0, ownCasts_ = 0;
};

// Puts the wheels' ray pass into the frame (World::stages.rayPass), as the
// game does at start-up beside eng::InstallPhysics().
void InstallWheelRayPass();
// Physics and the wheels' ray pass: what a world with cars runs.
void InstallDriving();

}  // namespace offroad
