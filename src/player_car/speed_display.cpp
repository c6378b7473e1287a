/*
 * Shows the speed of the vehicle found among its parents on a text, rewritten each frame.
 */
#include "player_car/speed_display.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void SpeedDisplay::Awake() { vc = GetComponentInParent<VehicleController>(); }

std::string SpeedDisplay::Readout(float speedKph) {
  // The cast drops the fraction after scaling: 33 becomes 49.5 and reads 49 km/h.
  return std::to_string(static_cast<long long>(speedKph * kReadoutFactor)) + " km/h";
}

void SpeedDisplay::Update() {
  if (vc && textMesh) textMesh->SetText(Readout(vc->SpeedKPH()));
}

ENG_REGISTER_COMPONENT(SpeedDisplay);

}  // namespace offroad
