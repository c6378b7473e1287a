#pragma once
// The orbit camera: the primary mouse button dragged turns it round its
// target, the wheel brings it nearer or further, and it never sinks below
// a metre over the ground.
#include "platform/core/reflect.h"
#include "vehicle/vehicle_camera.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Transform;
}

namespace offroad {

class VehicleChanger;

class CameraMouseDrag : public VehicleCamera {
 public:
  Ref<eng::Transform> target;
  // Without a target, the car this changer drives is the target (the
  // game's cars are spawned after the scene is set up).
  Ref<VehicleChanger> vehicleChanger;
  float distance = 8;
  float minDistance = 5;
  float maxDistance = 13;
  float horizontalMouseSensitivity = 5;
  float verticalMouseSensitivity = 5;
  float mouseWheelSensitivity = 5;
  float verticalMinAngle = -40;
  float verticalMaxAngle = 80;
  float smoothing = 0.05f;
  float distanceSmoothing = 0.05f;
  bool followTargetsRotation = false;
  Vector3 position{0, 0, 0};
  float mouseX = 0, mouseY = 0;
  float desiredDistance = 0;
  float velocityDistance = 0;
  Vector3 desiredPosition{0, 0, 0};
  Vector3 velocity{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  bool firstFrame = true;

  // The pitch kept in -360..360 and then within the vertical limits.
  static float ClampPitch(float y, float min, float max);

  void Start() override;
  void OnEnable() override { firstFrame = true; }
  void FixedUpdate() override;

  template <class V>
  void Visit(V& v) {
    v.field("target", target);
    v.field("vehicleChanger", vehicleChanger);
    v.field("distance", distance);
    v.field("minDistance", minDistance);
    v.field("maxDistance", maxDistance);
    v.field("horizontalMouseSensitivity", horizontalMouseSensitivity);
    v.field("verticalMouseSensitivity", verticalMouseSensitivity);
    v.field("mouseWheelSensitivity", mouseWheelSensitivity);
    v.field("verticalMinAngle", verticalMinAngle);
    v.field("verticalMaxAngle", verticalMaxAngle);
    v.field("smoothing", smoothing);
    v.field("distanceSmoothing", distanceSmoothing);
    v.field("followTargetsRotation", followTargetsRotation);
  }

 private:
  eng::Transform* Target();
};

}  // namespace offroad
