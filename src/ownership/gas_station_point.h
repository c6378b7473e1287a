/*
 * Declares the station trigger and the static pair that tells other code which station the car is
 * at, if there is one.
 */
#pragma once
#include <vector>

#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Collider;
}  // namespace eng

namespace offroad {

// The trigger of one gas station.
class GasStationPoint : public eng::Behaviour {
 public:
  // Set and cleared together with onGasStationPoint; null while no station is active.
  static inline eng::Ref<GasStationPoint> obj;
  static inline bool onGasStationPoint = false;
  std::vector<int> toysIds;

  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("toysIds", toysIds);
  }

 private:
  VehicleColliders car_;
};

}  // namespace offroad
