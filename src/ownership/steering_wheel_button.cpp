/*
 * Passes a press on a steering wheel's button, with that wheel's id, to the linked panel, or does
 * nothing without one.
 */
#include "ownership/steering_wheel_button.h"

#include "ownership/upgrade_steering_wheel_panel.h"
#include "platform/core/reflect_json.h"
#include "platform/ui/graphic.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SteeringWheelButton);

void SteeringWheelButton::SelectSteeringWheel() {
  if (UpgradeSteeringWheelPanel* p = upgradeSteeringWheelPanel) p->Select(id);
}

}  // namespace offroad
