/*
 * Orbits the camera around a target: dragging with mouse button 0 turns it and the wheel zooms.
 * Each FixedUpdate turns input into angles and a distance, works out the desired position, eases
 * towards it, lifts the result off the ground and only then moves the transform. The eased
 * position, distance and their velocities carry over from step to step.
 */
#include "vehicle/debug/camera_mouse_drag.h"

#include <algorithm>

#include "platform/core/reflect_json.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

// Folds y into -360..360 before clamping: 370 becomes 10, while 350 stays and is clamped to max if
// that is lower.
float CameraMouseDrag::ClampPitch(float y, float min, float max) {
  while (y < -360) y += 360;
  while (y > 360) y -= 360;
  return Mathf::Clamp(y, min, max);
}

void CameraMouseDrag::Start() {
  distance = Mathf::Clamp(distance, minDistance, maxDistance);
  mouseX = 0;
  mouseY = 20;
  desiredDistance = distance;
}

// A target set by hand wins. Otherwise the active vehicle is asked for on each step, so the camera
// follows a change of vehicle.
eng::Transform* CameraMouseDrag::Target() {
  if (target) return target;
  if (vehicleChanger)
    if (VehicleController* car = vehicleChanger->ActiveVehicleController()) return car->transform();
  return nullptr;
}

void CameraMouseDrag::FixedUpdate() {
  eng::Transform* t = Target();
  if (!t) return;
  if (eng::Input::GetMouseButton(0)) {
    mouseX += eng::Input::GetAxis("Mouse X") * horizontalMouseSensitivity;
    mouseY -= eng::Input::GetAxis("Mouse Y") * verticalMouseSensitivity;
  }
  // The limited value is stored back, so dragging past a limit builds up nothing that must be
  // dragged back.
  mouseY = ClampPitch(mouseY, verticalMinAngle, verticalMaxAngle);

  const float wheel = eng::Input::GetAxis("Mouse ScrollWheel");
  // Wheel movement of 0.02 or less is ignored. The zoom starts from the eased distance, not from
  // the last goal: at 6 with a wheel of 0.1 and a sensitivity of 10, the goal is 5.
  if (std::fabs(wheel) > 0.02f)
    desiredDistance = Mathf::Clamp(distance - wheel * mouseWheelSensitivity, minDistance, maxDistance);
  const float dt = eng::Time::fixedDeltaTime;
  distance = Mathf::Clamp(Mathf::SmoothDamp(distance, desiredDistance, velocityDistance, distanceSmoothing,
                                            Mathf::Infinity, dt),
                          minDistance, maxDistance);

  rotation = Quat::Euler(mouseY, mouseX, 0);
  if (followTargetsRotation) rotation = rotation * t->rotation();
  desiredPosition = t->position() + rotation * Vector3(0, 0, -distance);

  // The first step with a target jumps straight into place, so the camera does not glide in from
  // its initial position.
  if (firstFrame) {
    position = desiredPosition;
    firstFrame = false;
  } else {
    position = Vec3::SmoothDamp(position, desiredPosition, velocity, smoothing, Mathf::Infinity, dt);
  }

  // A metre over the ground. The ray starts no lower than the target: from
  // the camera itself it would miss the ground once the camera is below it
  // (a low pitch on flat ground), and the view would come from underneath.
  const float from = std::max(position.y, t->position().y);
  eng::RaycastHit hit;
  // The ray ends one metre below the camera. With the target at height 1 and the camera at 0.5, it
  // starts at 1 and is 1.5 long, ending at -0.5; ground at 0 then lifts the camera to 1. The next
  // step eases on from the lifted position.
  if (eng::Physics::Raycast({position.x, from, position.z}, Vector3(0, -1, 0), hit, from - position.y + 1.0f))
    position = hit.point + Vector3(0, 1, 0);
  transform()->SetPosition(position);
  transform()->LookAt(t->position());
}

ENG_REGISTER_COMPONENT(CameraMouseDrag);

}  // namespace offroad
