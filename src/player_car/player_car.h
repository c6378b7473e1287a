#pragma once
// The one way missions, venues and the runner reach the player's car: the
// spawner's `createdCar` and `vc`, the stored state that carries the car from
// one run to the next, and the spawn point it comes back at.
namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class VehicleController;

class PlayerCar {
 public:
  // The car object the spawner created; null before there is one.
  static eng::GameObject* Object();
  // The spawner's own handle on the car's controller; null until it is set
  // (the car's controller wakes before the spawner takes it).
  static VehicleController* SpawnedVehicle();
  // The car's controller: the spawner's, else the one on the car object.
  static VehicleController* Vehicle();
  // As the runner looks for it, since the test ground has no spawner: a
  // controller on the spawner's car or below it, else the one the vehicle
  // host names, else the one driven car in the scene.
  static VehicleController* FindVehicle();
  // The car's fuel, or the stored level while there is no car.
  static float Fuel();
  // Standing in the shop, the home garage or the car service.
  static bool InVenue();

  // The stored car state: the pose (raised by `lift`), the fuel, the
  // in-garage flag and the time of day.
  static void SaveState(const eng::Transform& pose, float lift, float fuel, bool inGarage);
  // Only the pose keys.
  static void SavePose(const eng::Transform& pose, float lift);
  // The spawn point follows the car's last saved place.
  static void MoveSpawnPoint();
};

}  // namespace offroad
