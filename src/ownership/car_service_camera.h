#pragma once
// The car service's camera: its animator's views of the car on the lift
// (engine bay, or the rear for the rear-engined car), and the cabin view,
// which moves the camera into the car's own cabin-camera seat.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Camera;
class Transform;
}  // namespace eng

namespace offroad {

class CarServiceCamera : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceCamera> obj;
  // The catalogue's rear-engined car: its engine view looks at the back.
  static constexpr int kRearEngineCar = 11;
  static constexpr float kSteeringWheelPitch = 20;

  eng::Ref<eng::Camera> carServiceCamera;
  eng::Ref<eng::Animator> carServiceCameraAnimator;
  eng::Ref<eng::Transform> initialParent;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void ShowEngine();
  void ShowInterior(bool steeringWheel);
  void HideInterior();
  bool InCabin() const { return inCabin_; }

  template <class V>
  void Visit(V& v) {
    v.method("ShowEngine", &CarServiceCamera::ShowEngine);
    v.method("ShowInterior", &CarServiceCamera::ShowInterior);
    v.method("HideInterior", &CarServiceCamera::HideInterior);
  }

 private:
  bool inCabin_ = false;
};

}  // namespace offroad
