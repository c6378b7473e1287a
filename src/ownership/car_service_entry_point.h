#pragma once
// The car service's drive-in: a car that reaches it is held while the door
// closes, then, behind a fade, put on the lift and saved there with a full
// tank, and the service menu opens; leaving puts it in front of the door, full.
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "vehicle/modules/transmission.h"

namespace eng {
class Animator;
class Collider;
class Transform;
}  // namespace eng

namespace offroad {

class CarServiceEntryPointController;

class CarServiceEntryPoint : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceEntryPoint> obj;
  eng::Ref<eng::Transform> pointToSpawnCar;        // in front of the door
  eng::Ref<CarServiceEntryPointController> carPointEntryPointController;
  eng::Ref<eng::Transform> carInServicePosition;   // on the lift
  eng::Ref<eng::GameObject> meshRenderer;          // the entry marker, hidden while the car is inside
  eng::Ref<eng::Animator> carServiceCameraAnimator;
  eng::Ref<eng::Transform> carServiceCameraBasePosition;
  eng::Ref<eng::Collider> triggerCapsule;          // the drive-in trigger, this object's collider
  eng::Ref<eng::Transform> pointToSaveCar;         // the pose a game closed in the service resumes at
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
  void OpenHood();
  void CloseHood();
  // The camera back at its home pose, its views off.
  void RestoreCameraPosition();

  template <class V>
  void Visit(V& v) {
    v.field("pointToSpawnCar", pointToSpawnCar);
    v.field("carPointEntryPointController", carPointEntryPointController);
    v.field("carInServicePosition", carInServicePosition);
    v.field("meshRenderer", meshRenderer);
    v.field("carServiceCameraAnimator", carServiceCameraAnimator);
    v.field("carServiceCameraBasePosition", carServiceCameraBasePosition);
    v.field("pointToSaveCar", pointToSaveCar);
    v.field("waitToCloseDoor", waitToCloseDoor);
    v.field("waitToFadeIn", waitToFadeIn);
    v.field("waitToFadeOut", waitToFadeOut);
    v.method("OpenDoor", &CarServiceEntryPoint::OpenDoor);
    v.method("OpenHood", &CarServiceEntryPoint::OpenHood);
    v.method("CloseHood", &CarServiceEntryPoint::CloseHood);
    v.method("RestoreCameraPosition", &CarServiceEntryPoint::RestoreCameraPosition);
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
