/*
 * Maps three toggles, in the order wheel, tilt, buttons, to stored values that run the opposite
 * way. The overrides supply the key, the two conversions and a step for a stored choice, and the
 * toggles' handler forwards to Apply.
 */
#pragma once
// The driving controls: on-screen steering wheel (2), device tilt (1) or
// on-screen buttons (0).
#include "shell/settings_control.h"

namespace offroad {

class ControlsType : public SettingsControl {
 public:
  eng::Ref<eng::Toggle> steeringWheelToggle, accelerometerToggle, buttonsToggle;
  eng::Ref<eng::GameObject> steeringWheelCheckmark, accelerometerCheckmark, buttonsCheckmark;

  void Awake() override;
  // The toggles' handler.
  void ApplyControls() { Apply(); }

  // The named references are listed here without a call to the base Visit; Awake builds the lists
  // from them.
  template <class V>
  void Visit(V& v) {
    v.field("steeringWheelToggle", steeringWheelToggle);
    v.field("accelerometerToggle", accelerometerToggle);
    v.field("buttonsToggle", buttonsToggle);
    v.field("steeringWheelCheckmark", steeringWheelCheckmark);
    v.field("accelerometerCheckmark", accelerometerCheckmark);
    v.field("buttonsCheckmark", buttonsCheckmark);
    v.method("ApplyControls", &ControlsType::ApplyControls);
  }

 protected:
  const IntKey& Key() const override;
  // Position 0 (wheel) gives 2 and position 2 (buttons) gives 0.
  int ValueOf(size_t index) const override { return 2 - int(index); }
  // Undoes ValueOf for 0 to 2; any other number, such as 7, falls to position 0, the wheel.
  int IndexOf(int stored) const override { return stored == 0 ? 2 : stored == 1 ? 1 : 0; }
  void Stored() override;
};

}  // namespace offroad
