/*
 * Each frame, checks the car's distance and speed and scares the birds at intervals while it
 * passes. The vehicle is taken from SpawnCar once it exists and then kept.
 */
#include "world/scare_birds.h"

#include "platform/birds/landing_spots.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "player_car/spawn_car.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(ScareBirds);

void ScareBirds::Update() {
  if (!vc && SpawnCar::obj && SpawnCar::obj->vc) vc = SpawnCar::obj->vc;
  VehicleController* car = vc.get();
  if (!car) return;
  if (eng::Vec3::Distance(car->transform()->position(), transform()->position()) >= kReach || car->Speed() <= 0.1f) return;
  // The counter stands still while the car is away or stopped: left at 4, it resumes at 4 and must
  // run through to 0 before the next scare.
  if (counter == 10) {
    counter = 0;
    return;
  }
  if (counter == 0 && landingSpotController) landingSpotController->ScareAll();
  ++counter;
}

}  // namespace offroad
