#pragma once
// The big map's pan handle: while it is held, one moving finger slides the
// map (the transform it centres on), faster when zoomed out.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class Transform;
}

namespace offroad {

class MoveMapButton : public eng::Behaviour {
 public:
  static inline eng::Ref<MoveMapButton> obj;
  bool needMoveMap = false;
  eng::Ref<eng::Transform> playerOnMapIndicator;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void MoveMapOn() { needMoveMap = true; }
  void MoveMapOff() { needMoveMap = false; }
  // The world move of the centre for a finger move of (dx, dy) pixels.
  static eng::Vector2 PanStep(float dx, float dy, float zoom);

  template <class V>
  void Visit(V& v) {
    v.field("playerOnMapIndicator", playerOnMapIndicator);
    v.method("MoveMapOn", &MoveMapButton::MoveMapOn);
    v.method("MoveMapOff", &MoveMapButton::MoveMapOff);
  }
};

}  // namespace offroad
