#pragma once
// Speed-dependent downforce: each point is pushed down in proportion to the
// speed squared.
#include <vector>

#include "platform/core/component.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class VehicleController;

struct DownforceSettings {
  struct DownforcePoint {
    Vector3 position{0, 0, 0};  // m, in the car's frame
    float maxForce = 0;         // N at maxDownforceSpeed
    template <class V>
    void Visit(V& v) {
      v.field("position", position);
      v.field("maxForce", maxForce);
    }
  };
  std::vector<DownforcePoint> downforcePoints;
  float maxDownforceSpeed = 50;  // m/s; the force grows with the square of speed past it too

  template <class V>
  void Visit(V& v) {
    v.field("downforcePoints", downforcePoints);
    v.field("maxDownforceSpeed", maxDownforceSpeed);
  }
};

class Downforce : public eng::Behaviour, public DownforceSettings {
 public:
  Ref<VehicleController> vc;

  void Awake() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    DownforceSettings::Visit(v);
  }
};

}  // namespace offroad
