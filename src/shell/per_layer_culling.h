#pragma once
// Per-layer cull distances on a camera, shortened at the lower resolution
// levels; once a second it follows the level and keeps every distance beyond
// the near plane.
#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Camera;
}

namespace offroad {

class PerLayerCulling : public eng::Behaviour {
 public:
  struct LayerCullInfo {
    std::string layerName;
    float cullDistance = 0;
    bool showGizmo = false;
    eng::Color gizmoColor{1, 1, 1, 1};
    template <class V>
    void Visit(V& v) {
      v.field("layerName", layerName);
      v.field("cullDistance", cullDistance);
      v.field("showGizmo", showGizmo);
      v.field("gizmoColor", gizmoColor);
    }
  };

  float defaultCullDistance = 0;
  float distanceMultiplier = 1;
  int graphicsResolution = 0;
  float oldDefaultCullDistance = 0;
  std::array<LayerCullInfo, 32> layerCullInfos{};
  eng::Ref<eng::Camera> myCamera;

  void Awake() override;
  void Start() override;
  // One pass of the routine: validate, then hand the distances to the camera.
  void Refresh();

  static float MultiplierFor(int resolutionLevel);

  template <class V>
  void Visit(V& v) {
    v.field("defaultCullDistance", defaultCullDistance);
    v.field("layerCullInfos", layerCullInfos);
  }

 private:
  void Validate();
  void AdoptLevel();
};

}  // namespace offroad
