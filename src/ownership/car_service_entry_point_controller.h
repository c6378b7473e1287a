#pragma once
// The car service's forecourt: a car that drives onto it is shown by the
// service's fixed camera (a cabin view waits for the drive-in), and leaving
// hands the view back to the car and re-arms the drive-in.
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace offroad {

class CameraChanger;

class CarServiceEntryPointController : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceEntryPointController> obj;
  static constexpr int kCabinCamera = 1;

  eng::Ref<eng::GameObject> carServiceEntryPoint;          // the entry marker
  eng::Ref<eng::Collider> carServiceEntryPointCollider;    // the drive-in trigger
  eng::Ref<eng::GameObject> carServiceCamera;
  eng::Ref<CameraChanger> cameraChanger;  // of the car that came in

  void Awake() override;
  void OnDestroy() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  void EnableCarServiceCamera();
  void DisableCarServiceCamera();
  bool CabinCameraOn() const;

  template <class V>
  void Visit(V& v) {
    v.field("carServiceEntryPoint", carServiceEntryPoint);
    v.field("carServiceEntryPointCollider", carServiceEntryPointCollider);
    v.field("carServiceCamera", carServiceCamera);
    v.method("EnableCarServiceCamera", &CarServiceEntryPointController::EnableCarServiceCamera);
    v.method("DisableCarServiceCamera", &CarServiceEntryPointController::DisableCarServiceCamera);
  }

 private:
  VehicleColliders car_;
};

}  // namespace offroad
