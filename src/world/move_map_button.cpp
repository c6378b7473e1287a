/*
 * Pans the map by shifting playerOnMapIndicator over the ground while needMoveMap is set and
 * exactly one finger is moving.
 */
#include "world/move_map_button.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "world/map_marker_system.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MoveMapButton);
ENG_STATIC_RESET([] { MoveMapButton::obj = nullptr; });

void MoveMapButton::Awake() { obj = this; }

void MoveMapButton::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

eng::Vector2 MoveMapButton::PanStep(float dx, float dy, float zoom) {
  // Steps shrink as the zoom gets closer: a 100-pixel drag moves 50 / 1.1, about 45, at zoom 1 but
  // 50 / 0.2 = 250 at zoom 0.1.
  const float k = 50 / (zoom + 0.1f);
  // Negative, so the centre moves against the finger and the picture follows it.
  return {-dx / 100 * k, -dy / 100 * k};
}

void MoveMapButton::Update() {
  eng::Transform* t = playerOnMapIndicator.get();
  if (!needMoveMap || !t || eng::Input::touchCount() != 1) return;
  const eng::Touch touch = eng::Input::GetTouch(0);
  if (touch.phase != eng::TouchPhase::Moved) return;
  const float zoom = MapMarkerSystem::obj ? MapMarkerSystem::obj->minimapScale : 1.0f;
  const eng::Vector2 step = PanStep(touch.deltaPosition.x, touch.deltaPosition.y, zoom);
  eng::Vector3 p = t->position();
  p.x += step.x;
  // Vertical drag maps to world z; the height is kept.
  p.z += step.y;
  t->SetPosition(p);
}

}  // namespace offroad
