#pragma once
// The volume around the home garage's interior: while the player's car is in
// it, the fixed garage camera shows it (the cabin camera waits until the car
// parks), the headlights stay off and the camera and move-car buttons are
// hidden. During a mission it only says the garage is not available.
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace offroad {

class CameraChanger;

class GarageCameraTrigger : public eng::Behaviour {
 public:
  static inline eng::Ref<GarageCameraTrigger> obj;
  static constexpr int kCabinCamera = 1;

  eng::Ref<eng::GameObject> garageCamera;
  eng::Ref<eng::GameObject> garageTrigger;  // the entry point's object
  eng::Ref<CameraChanger> cameraChanger;     // of the car inside
  bool carInGarage = false;      // a car is inside while no mission is active
  bool spawnedInGarage = false;  // the game started with the car parked ("InGarage" 1)
  bool dontNeedLights = false;   // the car's headlights stay off while set
  eng::Ref<eng::Collider> enteredCollider;

  void Awake() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
  void Update() override;

  void EnableGarageCamera();
  void DisableGarageCamera();
  bool GarageCameraOn() const;
  // The car's switcher shows its cabin camera.
  bool CabinCameraOn() const;

  template <class V>
  void Visit(V& v) {
    v.field("garageCamera", garageCamera);
    v.field("garageTrigger", garageTrigger);
    v.field("carInGarage", carInGarage);
    v.field("spawnedInGarage", spawnedInGarage);
    v.method("DisableGarageCamera", &GarageCameraTrigger::DisableGarageCamera);
  }

 private:
  void Left();
  VehicleColliders car_;
  bool inside_ = false;
};

}  // namespace offroad
