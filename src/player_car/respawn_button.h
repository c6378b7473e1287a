#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Material;
class Collider;
class Prefab;
}  // namespace eng

namespace offroad {

class RespawnButton : public eng::Behaviour {
 public:
  void RespawnCar();
  void CancelMovement();

  template <class V>
  void Visit(V& v) {
    v.method("RespawnCar", &RespawnButton::RespawnCar);
    v.method("CancelMovement", &RespawnButton::CancelMovement);
  }
};

}  // namespace offroad
