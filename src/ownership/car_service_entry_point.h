#pragma once
// The car service's drive-in: a car that reaches it is held while the door
// closes, then, behind a fade, put on the lift and saved there with a full
// tank, and the service menu opens; leaving puts it in front of the door, full.
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "vehicle/modules/transmission.h"

namespace eng {
class Transform;
}

namespace offroad {

class CarServiceEntryPoint : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceEntryPoint> obj;
  eng::Ref<eng::Transform> pointToSaveCar;         // where the car is saved when it leaves the service
  eng::Ref<eng::Transform> pointToSpawnCar;        // in front of the door
  eng::Ref<eng::Transform> carInServicePosition;   // on the lift
  eng::Ref<eng::GameObject> meshRenderer;          // the entry marker, hidden while the car is inside
  bool waitToCloseDoor = false;
  bool waitToFadeIn = false;
  bool waitToFadeOut = false;

  void Awake() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
  void DriveIn();
  // The menu's leave button.
  void OpenDoor();

  template <class V>
  void Visit(V& v) {
    v.field("pointToSaveCar", pointToSaveCar);
    v.field("pointToSpawnCar", pointToSpawnCar);
    v.field("carInServicePosition", carInServicePosition);
    v.field("meshRenderer", meshRenderer);
    v.field("waitToCloseDoor", waitToCloseDoor);
    v.field("waitToFadeIn", waitToFadeIn);
    v.field("waitToFadeOut", waitToFadeOut);
    v.method("OpenDoor", &CarServiceEntryPoint::OpenDoor);
  }

 private:
  VehicleColliders car_;
  bool inside_ = false;
  bool armed_ = true;
  // The car's own gearbox, put back when it leaves: the hold sets manual neutral.
  TransmissionType heldType_ = TransmissionType::AutomaticSequential;
  void Waits();
};

}  // namespace offroad
