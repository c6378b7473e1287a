/*
 * Plugs the stored vibration flag into SwitchSettingsControl by overriding how the switch is read
 * and stored.
 */
#pragma once
// Wheel vibration on or off ("VibrationEnabled", 1 when absent).
#include "shell/settings_control.h"

namespace offroad {

class VibrationSettings : public SwitchSettingsControl {
 public:
  void ApplyVibration() { Apply(); }

  template <class V>
  void Visit(V& v) {
    // The member toggle is listed as "vibrationToggle", so bound data must use that name.
    v.field("vibrationToggle", toggle);
    v.field("toggleOn", toggleOn);
    v.field("toggleOff", toggleOff);
    v.method("ApplyVibration", &VibrationSettings::ApplyVibration);
  }

 protected:
  bool StoredOn() const override;
  void Store(bool on) override;
};

}  // namespace offroad
