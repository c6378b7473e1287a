#pragma once
// The car service's drive-in. The car service completes it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Transform;
}

namespace offroad {

class CarServiceEntryPoint : public eng::Behaviour {
 public:
  static inline eng::Ref<CarServiceEntryPoint> obj;
  eng::Ref<eng::Transform> pointToSaveCar;  // where the car is saved when it leaves the service
  void Awake() override;
  template <class V>
  void Visit(V& v) {
    v.field("pointToSaveCar", pointToSaveCar);
  }
};

}  // namespace offroad
