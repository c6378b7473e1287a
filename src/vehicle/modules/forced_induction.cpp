/*
 * Smooths the turbine speed toward a mix of engine speed and load, and raises the flutter flag on
 * upshifts and sudden throttle lifts.
 */
#include "vehicle/modules/forced_induction.h"

#include "platform/core/time.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void ForcedInduction::Update() {
  Engine& e = vc->engine;
  int g = vc->transmission.gear;
  float v = vc->input.Vertical();
  if (useForcedInduction) {
    // Spools down faster than up.
    float smoothTime = prevEngineRPMPercent > e.RPMPercent() ? 0.4f * spoolUpTime : spoolUpTime;
    // At half the engine's rev range and full load the target is 0.85 of maxRPM.
    float target = 0.3f * e.RPMPercent() * maxRPM + 0.7f * vc->load * maxRPM;
    rpm = Mathf::Clamp(Mathf::SmoothDamp(rpm, target, spoolVelocity, smoothTime, Mathf::Infinity, eng::Time::deltaTime),
                       0.0f, maxRPM);
    if (g != prevGear) {
      if (g > 1) flutterSoundFlag = true;
    } else if (v < 0.3f && prevVerticalInput > 0.7f) {
      flutterSoundFlag = true;
    }
  }
  // Recorded even with the turbo off, so switching it on does not compare against stale values.
  prevGear = g;
  prevEngineRPMPercent = e.RPMPercent();
  prevVerticalInput = v;
}

}  // namespace offroad
