/*
 * Adds up game time in Update and, once the interval has passed, formats one car's state into a
 * fixed buffer and logs it. The car is looked up while the reference is empty, so one spawned
 * later is still picked up.
 */
#include "vehicle/vehicle_telemetry_printer.h"

#include <cstdio>

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

void VehicleTelemetryPrinter::Update() {
  if (!vehicle) vehicle = eng::FindObjectOfType<VehicleController>();
  elapsed_ += eng::Time::deltaTime;
  sinceLast_ += eng::Time::deltaTime;
  // The small margin absorbs rounding, as when fifty steps of 0.02 sum to just under 1.
  if (sinceLast_ + 1e-6 < interval) return;
  sinceLast_ = 0;
  VehicleController* car = vehicle;
  if (!car) return;
  Vector3 p = car->transform()->position();
  char line[240];
  int n = std::snprintf(line, sizeof line, "t=%.1f speed=%.1f km/h gear=%s rpm=%.0f pos=(%.2f, %.2f, %.2f)", elapsed_,
                        car->SpeedKPH(), car->transmission.GearName().c_str(), car->engine.RPM(), p.x, p.y, p.z);
  if (showTilt && n > 0 && size_t(n) < sizeof line)
    std::snprintf(line + n, sizeof line - size_t(n), " tilt=%.0f deg%s", car->flipOver.VehicleAngle(),
                  car->flipOver.flippedOver ? " recovering" : "");
  eng::Log::Info(line);
}

ENG_REGISTER_COMPONENT(VehicleTelemetryPrinter);

}  // namespace offroad
