#pragma once
// Fits the canvases and the cameras to the screen's shape once, at start:
// square (4:3), semi-wide (16:10) or wide (16:9 and wider).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Camera;
class CanvasScaler;
}  // namespace eng

namespace offroad {

class AspectRatioManager : public eng::Behaviour {
 public:
  std::vector<eng::Ref<eng::CanvasScaler>> canvasScalers;
  eng::Vector2 referenceResolutionSquare{1024, 768};
  eng::Vector2 referenceResolutionSemiWide{1280, 800};
  eng::Vector2 referenceResolutionWide{1280, 720};
  std::vector<eng::Ref<eng::Camera>> cameras;
  int FOVSquare = 70;
  int FOVSemiWide = 65;
  int FOVWide = 60;

  void Start() override;
  // 0 square (aspect up to 1.35), 1 semi-wide (up to 1.61), 2 wide.
  int GetAspectRatio() const;

  template <class V>
  void Visit(V& v) {
    v.field("canvasScalers", canvasScalers);
    v.field("referenceResolutionSquare", referenceResolutionSquare);
    v.field("referenceResolutionSemiWide", referenceResolutionSemiWide);
    v.field("referenceResolutionWide", referenceResolutionWide);
    v.field("cameras", cameras);
    v.field("FOVSquare", FOVSquare);
    v.field("FOVSemiWide", FOVSemiWide);
    v.field("FOVWide", FOVWide);
  }
};

}  // namespace offroad
