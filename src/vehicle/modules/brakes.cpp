#include "vehicle/modules/brakes.h"

#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {

using eng::Time;

namespace {
constexpr float kAtRestSpeed = 0.01f;  // m/s
}  // namespace

void Brakes::SmoothedIntensity(VehicleController* vc, float v, float f) {
  // Advanced once per wheel: the brake builds faster on cars with more wheels.
  for (Wheel* w : vc->wheels) {
    intensity = Mathf::SmoothDamp(intensity, std::fabs(v), intensityVelocity, smoothing, Mathf::Infinity, Time::deltaTime);
    w->SetBrakeIntensity(f * intensity);
  }
}

void Brakes::Update(VehicleController* vc) {
  float v = vc->input.Vertical();
  float S = vc->Speed();
  float f = Mathf::Clamp(S * 50.0f, 0.25f, 1.0f);
  Transmission& t = vc->transmission;

  for (Wheel* w : vc->wheels) w->SetBrakeTorque(0);
  if (v == 0)
    for (Wheel* w : vc->wheels) w->AddBrakeTorque(frictionTorque);

  int g = t.Gear();
  if (S > t.GetMaxSpeedForGear(g) && t.transmissionType == TransmissionType::Manual && g != 0) {
    for (Axle& a : vc->axles) {
      if (!a.IsPowered()) continue;
      for (Wheel* w : {&a.leftWheel, &a.rightWheel}) {
        WheelController* wc = w->wheelController;
        if (wc) w->SetBrakeTorque(f * wc->MaxPutDownForce() * 0.5f * wc->radius() * a.powerCoefficient);
      }
    }
  }

  float hb = vc->input.Handbrake();
  if (hb != 0 && vc->active) {
    for (Axle& a : vc->axles) {
      if (a.handbrakeCoefficient <= 0) continue;
      float tq = f * 2.0f * a.handbrakeCoefficient * maxTorque * hb;
      a.leftWheel.AddBrakeTorque(tq);
      a.rightWheel.AddBrakeTorque(tq);
    }
  }

  active = false;

  if (!vc->active || (brakeWhileIdle && std::fabs(v) < 0.05f && g == 0 && S < 0.1f)) {
    for (Wheel* w : vc->wheels) w->SetBrakeIntensity(1);
  }

  float fv = vc->forwardVelocity;
  if (t.transmissionType != TransmissionType::Manual) {
    float gearDir = g < 0 ? -1.0f : 1.0f;
    if (std::fabs(v) > 0.05f && (SignOf(v) != gearDir || SignOf(v) != SignOf(fv))) SmoothedIntensity(vc, v, f);
  } else {
    if ((v < 0 || SignOf(v) != SignOf(fv * t.GearRatio())) && S > 0.05f) SmoothedIntensity(vc, v, f);
  }

  if (vc->active) {
    eng::Transform* tr = vc->transform();
    // Pitch: rotation about the car's right axis, positive nose down.
    Vector3 fwd = tr->forward();
    float p = Wrap180(std::asin(Mathf::Clamp(-fwd.y, -1.0f, 1.0f)) * Mathf::Rad2Deg);
    // A car held still rolls downhill as soon as the hold lets go, whichever
    // way its last millimetre per second pointed: at rest it counts as rolling
    // downhill, or the hold would drop every other step and let it creep.
    const bool downhill = SignOf(p) == SignOf(fv) || std::fabs(fv) < kAtRestSpeed;
    if ((v == 0 || active) && std::fabs(p) > 10.0f && downhill) {
      float h = Mathf::Clamp01(Mathf::Clamp(std::fabs(p) - 10.0f, 0.0f, 45.0f) * 0.03f);
      float extra = vc->effects.lights.pressingBrake ? f * intensity : 0.0f;
      for (Axle& a : vc->axles) {
        a.leftWheel.SetBrakeIntensity(h + extra);
        a.rightWheel.SetBrakeIntensity(h + extra);
      }
    }
  }

  if (airBrakes) airBrakePressure = Mathf::Clamp(airBrakePressure + Time::fixedDeltaTime, 0.0f, 3.0f);

  if (vc->tracks.trackedVehicle) {
    for (Wheel* w : vc->wheels) {
      WheelController* wc = w->wheelController;
      if (!wc) continue;
      float lim = wc->MaxPutDownForce() * wc->radius();
      w->SetBrakeTorque(Mathf::Clamp(w->BrakeTorque(), -lim, lim));
    }
  }
}

}  // namespace offroad
