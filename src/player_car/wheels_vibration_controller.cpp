/*
 * Turns suspension overflow into haptic pulses, at most one per short time window. FixedUpdate
 * passes the four wheels' overflows to Sample, which sums them until the window closes, then hands
 * the mean to Vibrate and starts afresh. The stored setting is read in Start and again when
 * CheckVibrationEnabled is called, so a changed setting needs that call.
 */
#include "player_car/wheels_vibration_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(WheelsVibrationController);
ENG_STATIC_RESET([] { WheelsVibrationController::obj = nullptr; });

// ---------------------------------------------------------------- WheelsVibrationController

void WheelsVibrationController::Awake() { obj = this; }

void WheelsVibrationController::Start() { CheckVibrationEnabled(); }

void WheelsVibrationController::CheckVibrationEnabled() { vibrationEnabled = keys::VibrationEnabled.Get() > 0; }

void WheelsVibrationController::FixedUpdate() {
  if (!vibrationEnabled || World::Get().activeScene().name == "MainMenu") return;
  auto over = [](WheelController* w) { return w ? w->spring.overflow : 0.0f; };
  Sample(float(Time::fixedDeltaTime), over(fl), over(fr), over(rl), over(rr));
}

void WheelsVibrationController::Sample(float dt, float ofl, float ofr, float orl, float orr) {
  vibrationTimer += dt;
  // With a 0.02 second step, the steps at 0.02 and 0.04 are collected and the one at 0.06 closes
  // the window without adding its own overflow.
  if (vibrationTimer < kWindow) {
    const float front = std::max(ofl, ofr);
    const float rear = std::max(orl, orr);
    // A step counts once with its worst wheel, even if both axles hit: front 0.03 and rear 0.05
    // add 0.05.
    if (front > 0 && rear > 0) {
      finalOverflow += std::max(front, rear);
      ++overflowTimes;
    } else {
      if (front > 0) finalOverflow += front, ++overflowTimes;
      if (rear > 0) finalOverflow += rear, ++overflowTimes;
    }
    return;
  }
  // The mean covers just the steps with a hit, so quiet steps do not weaken it: 0.01 and 0.05 give
  // 0.03, a medium pulse. The count test also prevents a division by zero.
  if (overflowTimes > 0 && finalOverflow / float(overflowTimes) > 0) Vibrate(finalOverflow / float(overflowTimes));
  vibrationTimer = 0;
  overflowTimes = 0;
  finalOverflow = 0;
}

void WheelsVibrationController::Vibrate(float strength) {
  if (strength < 0.02f)
    IHaptics::Get().LightImpact();
  else if (strength < 0.04f)
    IHaptics::Get().MediumImpact();
  else
    IHaptics::Get().HeavyImpact();
}

}  // namespace offroad
