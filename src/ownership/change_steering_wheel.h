#pragma once
// Fits the steering wheel `id` in the cabin ("SteeringWheels/" + id; 0 the
// car's own), with the driver's hands moved onto its grips. Polled like the
// rims, so the shop's preview shows on the next frame.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace eng

namespace offroad {

class VehicleController;

class ChangeSteeringWheel : public eng::Behaviour {
 public:
  static inline eng::Ref<ChangeSteeringWheel> obj;

  eng::Ref<VehicleController> vc;
  float scaleModificator = 1;
  float forwardOffset = 0;
  int id = 0;
  int lastId = 0;
  eng::Ref<eng::Transform> leftIkTarget, rightIkTarget, leftIkTarget3, rightIkTarget3, leftIkTarget5, rightIkTarget5;
  eng::Ref<eng::Transform> leftIkTargetCharacter, rightIkTargetCharacter;
  eng::Ref<eng::MeshRenderer> originalSteeringWheel;
  eng::Ref<eng::GameObject> customSteeringWheel;

  void Awake() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  void TryChangeSteeringWheel();

  template <class V>
  void Visit(V& v) {
    v.field("scaleModificator", scaleModificator);
    v.field("forwardOffset", forwardOffset);
    v.field("id", id);
    v.method("TryChangeSteeringWheel", &ChangeSteeringWheel::TryChangeSteeringWheel);
  }

 private:
  // The character controller's two hand targets as the car came.
  eng::Ref<eng::Transform> characterLeft_, characterRight_;
};

}  // namespace offroad
