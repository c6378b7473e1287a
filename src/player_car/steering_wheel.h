#pragma once
// The on-screen steering wheel: turned by a finger, back to the centre when let
// go.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Graphic;
class RectTransform;
}  // namespace eng

namespace offroad {

class SteeringWheel : public eng::Behaviour {
 public:
  eng::Ref<eng::Graphic> steeringWheelGraphic;
  eng::Ref<eng::RectTransform> rectT;
  Vector2 centerPoint{0, 0};
  float maximumSteeringAngle = 200;
  float returnToCenterSpeed = 400;
  float wheelAngle = 0;
  float wheelPrevAngle = 0;
  bool wheelBeingHeld = false;

  void Start() override;
  void Update() override;
  float GetClampedValue() const { return maximumSteeringAngle != 0 ? wheelAngle / maximumSteeringAngle : 0.0f; }
  // The unsigned angle of a screen point against screen up, 0..180.
  float AngleOf(const Vector2& screenPoint) const;
  void PressEvent(const Vector2& position);
  void DragEvent(const Vector2& position);
  void ReleaseEvent(const Vector2& position);

  template <class V>
  void Visit(V& v) {
    v.field("steeringWheelGraphic", steeringWheelGraphic);
    v.field("maximumSteeringAngle", maximumSteeringAngle);
    v.field("returnToCenterSpeed", returnToCenterSpeed);
  }
};

}  // namespace offroad
