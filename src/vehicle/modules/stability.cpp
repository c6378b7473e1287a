/*
 * Trims drive torque on slipping wheels, then, when both rear wheels slide, brakes one side and
 * raises the grip of a rear wheel. It does nothing while the brakes are active, and both stages
 * scale with intensity.
 */
#include "vehicle/modules/stability.h"

#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

void Stability::Update(VehicleController* vc) {
  if (vc->brakes.active) return;
  for (Wheel* w : vc->wheels) {
    const WheelController* wc = w->wheelController;
    if (!wc) continue;
    // At intensity 0.5 a slip of 0.4 takes off 20% of the torque; a product of 1 or more takes all
    // of it.
    w->SetMotorTorque(w->MotorTorque() * (1.0f - Mathf::Min(std::fabs(wc->sFriction.slip * intensity), 1.0f)));
  }
  if (vc->wheels.size() < 4) return;
  Wheel* fl = vc->wheels[0];
  Wheel* fr = vc->wheels[1];
  Wheel* rl = vc->wheels[2];
  Wheel* rr = vc->wheels[3];
  if (!rl->wheelController || !rr->wheelController) return;
  float sl = rl->wheelController->sFriction.slip;
  float sr = rr->wheelController->sFriction.slip;
  // Both rear wheels slide, whichever way: the sign of the rear left's slip
  // says which side is braked.
  if (Mathf::Min(std::fabs(sl), 1.0f) > 0.2f && Mathf::Min(std::fabs(sr), 1.0f) > 0.2f) {
    if (sl >= 0) {
      float b = intensity * 1000.0f * Mathf::Min(std::fabs(sl), 1.0f);
      fr->SetBrakeTorque(b);
      rr->SetBrakeTorque(b);
      WheelController::Friction& f = rl->wheelController->sFriction;
      // Scaled from the initial coefficient so that repeated updates do not compound: intensity 1
      // and slip 0.25 give a factor of 1.15.
      f.forceCoefficient = f.initialForceCoefficient * (1.0f + 0.3f * intensity * Mathf::Min(std::fabs(2 * sl), 1.0f));
    } else {
      float b = intensity * 1000.0f * Mathf::Min(std::fabs(sr), 1.0f);
      fl->SetBrakeTorque(b);
      rl->SetBrakeTorque(b);
      WheelController::Friction& f = rr->wheelController->sFriction;
      f.forceCoefficient = f.initialForceCoefficient * (1.0f + 0.3f * intensity * Mathf::Min(std::fabs(2 * sr), 1.0f));
    }
  }
}

}  // namespace offroad
