/*
 * Stores clamped input and hands it out only while the car is active; inactive reads give 0 but
 * keep the stored values. Both writing and reading the vertical axis refresh the brake and reverse
 * lamp flags.
 */
#include "vehicle/modules/input_states.h"

#include "vehicle/vehicle_controller.h"

namespace offroad {

bool InputStates::CarActive() const { return vc && vc->active; }

float InputStates::Horizontal() const { return CarActive() ? horizontal : 0.0f; }
void InputStates::SetHorizontal(float v) {
  if (settable) horizontal = Mathf::Clamp(Finite(v), -1.0f, 1.0f);
}

void InputStates::WriteLampFlags(bool getter) {
  if (!vc) return;
  Lights& l = vc->effects.lights;
  if (vc->transmission.gear >= 0) {
    l.pressingBrake = vertical < 0;
    l.rearLightsOn = false;
  } else {
    // In reverse the forward pedal brakes, but only a read reports it; a write clears the flag
    // until the next Vertical().
    l.pressingBrake = getter ? vertical > 0 : false;
    l.rearLightsOn = true;
  }
}

void InputStates::SetVertical(float v) {
  if (settable) vertical = Mathf::Clamp(Finite(v), -1.0f, 1.0f);
  WriteLampFlags(false);
}

float InputStates::Vertical() {
  if (!CarActive()) return 0.0f;
  if (vc->tracks.trackedVehicle) {
    // Steering adds drive to tracks in the pedal's direction: vertical -0.3 with horizontal 0.5
    // gives -0.8. A centred pedal counts as forward.
    float sign = vertical < 0 ? -1.0f : 1.0f;
    return Mathf::Clamp(vertical + std::fabs(horizontal) * sign, -1.0f, 1.0f);
  }
  WriteLampFlags(true);
  return vertical;
}

float InputStates::RawVertical() const { return CarActive() ? vertical : 0.0f; }
float InputStates::Handbrake() const { return CarActive() ? handbrake : 0.0f; }
bool InputStates::ShiftUp() const { return CarActive() && shiftUp; }
bool InputStates::ShiftDown() const { return CarActive() && shiftDown; }

}  // namespace offroad
