#pragma once
// A soft cone of light in front of a spot light, as headlights show in dusty
// air: a translucent unlit cone under the light's object, shown while the
// component is enabled.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {

class GameObject;

class VolumetricLightBeam : public Behaviour {
 public:
  float length = 0;     // m; 0: half the light's range
  float spotAngle = 0;  // degrees across; 0: the light's
  Color color{1, 0.97f, 0.85f, 0.07f};

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  GameObject* beam() const { return beam_.get(); }

  template <class V>
  void Visit(V& v) {
    v.field("length", length);
    v.field("spotAngle", spotAngle);
    v.field("color", color);
  }

 private:
  Ref<GameObject> beam_;
};

}  // namespace eng
