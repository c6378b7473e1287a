#pragma once
// Swaps a water surface's material for a cheaper one far from the car,
// checking one frame in five.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Material;
class MeshRenderer;
class Transform;
}  // namespace eng

namespace offroad {

class WaterLod : public eng::Behaviour {
 public:
  static constexpr float kNearDistance = 300;
  eng::Ref<eng::MeshRenderer> meshRenderer;
  eng::Ref<eng::Transform> playerCar;
  std::shared_ptr<eng::Material> lod0Mat, lod1Mat;
  bool lod0 = false, lod1 = false;
  int frameTimer = 0, lastFrameTimer = 0;

  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("lod0Mat", lod0Mat);
    v.field("lod1Mat", lod1Mat);
  }
};

}  // namespace offroad
