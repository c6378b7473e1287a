#pragma once
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/ui/controls.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Camera;
class GameObject;
class Image;
class Rigidbody;
class Sprite;
class Transform;
}  // namespace eng

namespace offroad {

// Marks a cabin camera.
class CameraInsideVehicle : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
