#pragma once
// A scene's own ambient light and fog colour, given to the renderer when the
// scene starts.
#include "platform/core/component.h"
#include "platform/math/mathf.h"

namespace offroad {

class LightingSetup : public eng::Behaviour {
 public:
  eng::Color ambientColor{0.5f, 0.5f, 0.5f, 1};
  bool fog = false;
  eng::Color fogColor{0.5f, 0.5f, 0.5f, 1};

  void OnEnable() override;

  template <class V>
  void Visit(V& v) {
    v.field("ambientColor", ambientColor);
    v.field("fog", fog);
    v.field("fogColor", fogColor);
  }
};

}  // namespace offroad
