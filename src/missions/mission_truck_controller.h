#pragma once
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

// Switches on the story's dressing of the mission car ("MissionCarId").
struct TruckSetup {
  std::vector<eng::Ref<eng::GameObject>> truckObjects;
  template <class V>
  void Visit(V& v) {
    v.field("truckObjects", truckObjects);
  }
};

class MissionTruckController : public eng::Behaviour {
 public:
  std::vector<TruckSetup> truckTypes;
  void OnEnable() override;
  template <class V>
  void Visit(V& v) {
    v.field("truckTypes", truckTypes);
  }
};

}  // namespace offroad
