#pragma once
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Behaviour;
class Collider;
}  // namespace eng

namespace offroad {

// The trigger in front of the shop.
class ShopEntryPoint : public eng::Behaviour {
 public:
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
  template <class V>
  void Visit(V&) {}

 private:
  VehicleColliders car_;
};

}  // namespace offroad
