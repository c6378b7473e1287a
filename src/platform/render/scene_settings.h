#pragma once
// A scene's own lighting settings: fog, sky and sun, given to RenderSettings
// when the scene wakes, as a scene file carries them.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/settings.h"

namespace eng {

class SceneRenderSettings : public Component {
 public:
  bool fog = false;
  Color fogColor{0.5f, 0.5f, 0.5f, 1};
  FogMode fogMode = FogMode::ExponentialSquared;
  float fogDensity = 0.01f;
  float fogStartDistance = 0;
  float fogEndDistance = 300;
  std::shared_ptr<Material> skybox;
  Ref<Light> sun;

  void Awake() override;

  template <class V>
  void Visit(V& v) {
    v.field("fog", fog);
    v.field("fogColor", fogColor);
    v.field("fogMode", fogMode);
    v.field("fogDensity", fogDensity);
    v.field("fogStartDistance", fogStartDistance);
    v.field("fogEndDistance", fogEndDistance);
    v.field("skybox", skybox);
    v.field("sun", sun);
  }
};

}  // namespace eng
