/*
 * Declares a behaviour that carries a camera's sway state, its starting pose and a separate pose
 * for reversing. The tuning values and reversing poses pass through Visit. The offsets, velocities
 * and timers do not, so a new instance starts them from the defaults written here.
 */
#pragma once
// The cabin camera: it sways with the car's accelerations and turns with the
// drag area.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Camera;
}  // namespace eng

namespace offroad {

class VehicleController;

class CameraOnboard : public eng::Behaviour {
 public:
  eng::Ref<eng::Camera> thisCam;
  eng::Ref<VehicleController> vehicleController;
  float positionSmoothing = 0.3f;
  float positionIntensity = 0.125f;
  float maxPositionOffsetMagnitude = 0.2f;
  // Running state of the sway. All of it starts at zero, so a new camera begins with no offset and
  // no leftover smoothing speed.
  Vector3 positionOffset{0, 0, 0}, accelerationChangeVelocity{0, 0, 0}, offsetChangeVelocity{0, 0, 0};
  Vector3 prevAcceleration{0, 0, 0}, localAcceleration{0, 0, 0}, newPositionOffset{0, 0, 0};
  float lastYAngle = 0;
  Vector3 backPositionInParent{0, 0, 0};
  Vector3 initialPosition{0, 0, 0};  // in the car's frame
  Vector3 initialLocalEuler{0, 0, 0};
  float diffOfHeights = 0;
  float initialFOV = 60;
  float timerForReverse = 0;
  Vector3 cameraPositionReverse{0, 0, 0};
  // A yaw of 161.8 degrees is 18.2 short of a half turn, so this view looks back at a slant.
  Vector3 cameraRotationReverse{0, 161.8f, 0};
  bool needOtherPositionWithBoxes = false;
  Vector3 cameraPositionReverseWithBoxes{0, 0, 0};
  bool interiorSetup = false;
  float mouseX = 0;

  void Awake() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    // The strings are the keys the values go by; renaming a member alone must leave its key as it
    // is.
    v.field("positionSmoothing", positionSmoothing);
    v.field("positionIntensity", positionIntensity);
    v.field("maxPositionOffsetMagnitude", maxPositionOffsetMagnitude);
    v.field("cameraPositionReverse", cameraPositionReverse);
    v.field("cameraRotationReverse", cameraRotationReverse);
    v.field("needOtherPositionWithBoxes", needOtherPositionWithBoxes);
    v.field("cameraPositionReverseWithBoxes", cameraPositionReverseWithBoxes);
  }
};

}  // namespace offroad
