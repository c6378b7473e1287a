#pragma once
// The under-water overlay: a plane kept just below the surface the car
// touches, in front of the camera, so a camera under it looks through water.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class MeshRenderer;
}

namespace offroad {

class UnderWater : public eng::Behaviour {
 public:
  static inline eng::Ref<UnderWater> obj;
  eng::Ref<eng::MeshRenderer> underwaterMesh;
  eng::Color underwaterColor{0.1f, 0.32f, 0.4f, 0.75f};
  float underwaterMinVisibility = 0.2f;
  float underwaterVisibility = 8;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void RestoreMaterial();

  template <class V>
  void Visit(V& v) {
    v.field("underwaterMesh", underwaterMesh);
    v.field("underwaterColor", underwaterColor);
    v.field("underwaterMinVisibility", underwaterMinVisibility);
    v.field("underwaterVisibility", underwaterVisibility);
    v.method("RestoreMaterial", &UnderWater::RestoreMaterial);
  }
};

}  // namespace offroad
