#pragma once
// What the four driving aids share: the switch, the intensity and whether the
// aid intervened this step.
#include "vehicle/debug/marked_fields.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class Wheel;

struct DrivingAidSettings {
  bool enabled = false;    // the setup code writes the player's choice
  float intensity = 0.3f;  // 0..1

  template <class V>
  void Visit(V& v) {
    v.field("enabled", enabled);
    v.field("intensity", intensity);
  }
};

class DrivingAid : public DrivingAidSettings {
 public:
  bool active = false;  // the aid intervened this step

  // Tuning (vehicle/debug/marked_fields.h).
  template <class R>
  void Marked(R& r) {
    r.setting("enabled", enabled, ShowInSettings());
    r.setting("intensity", intensity, ShowInSettings(0, 1, 0.05f));
  }

  // N m: the torque the wheel's grip carries, scaled by the intensity.
  static float FrictionLimitedTorque(const Wheel& w, float intensity);
};

}  // namespace offroad
