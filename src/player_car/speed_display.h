#pragma once
// The dashboard's speed readout.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

namespace offroad {

class VehicleController;

class SpeedDisplay : public eng::Behaviour {
 public:
  // The dash reads high on purpose, so a crawl over rocks still feels quick.
  static constexpr float kReadoutFactor = 1.5f;

  eng::Ref<VehicleController> vc;
  eng::Ref<eng::Text> textMesh;

  void Awake() override;
  void Update() override;
  static std::string Readout(float speedKph);

  template <class V>
  void Visit(V& v) {
    v.field("textMesh", textMesh);
  }
};

}  // namespace offroad
