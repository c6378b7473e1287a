/*
 * Sets the map's zoom each frame. On the corner minimap it writes the speed-based zoom straight
 * into MapMarkerSystem, except during the tutorial; on the big map it turns a pinch into zoom
 * calls on MainGameManager.
 */
#include "world/minimap_scale_controller.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "player_car/spawn_car.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"
#include "world/map_marker_system.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MinimapScaleController);

using eng::Mathf;

void MinimapScaleController::Awake() {
  if (!mapMarkerSystem) mapMarkerSystem = gameObject()->GetComponent<MapMarkerSystem>();
}

float MinimapScaleController::SpeedZoom(float speed) {
  // At 20 m/s this is 0.8 - 0.7 * 0.5 = 0.45. Negative speeds count as 0.
  return 0.8f - 0.7f * Mathf::Clamp(Mathf::Clamp(speed, 0.0f, 50.0f) / 40.0f, 0.0f, 1.0f);
}

void MinimapScaleController::Update() {
  MainGameManager* mgm = MainGameManager::obj.get();
  SpawnCar* spawn = SpawnCar::obj.get();
  MapMarkerSystem* sys = mapMarkerSystem.get();
  if (!mgm || !spawn || !sys) return;
  if (!mgm->bigMap && !MainGameManager::tutorial && spawn->vc) sys->minimapScale = SpeedZoom(spawn->vc->Speed());
  if (mgm->bigMap && eng::Input::touchCount() == 2) {
    const eng::Touch a = eng::Input::GetTouch(0), b = eng::Input::GetTouch(1);
    if (a.phase == eng::TouchPhase::Moved && b.phase == eng::TouchPhase::Moved) {
      // Subtracting each finger's last movement gives the positions it came from.
      const eng::Vector2 pa = a.position - a.deltaPosition, pb = b.position - b.deltaPosition;
      // Fingers now 200 pixels apart and 180 before give d = 20, a zoom-in of 0.02; closing by 20
      // passes -0.02 to MapZoomOut.
      const float d = glm::length(a.position - b.position) - glm::length(pa - pb);
      if (d > 0) mgm->MapZoomIn(d * 0.001f);
      else if (d < 0) mgm->MapZoomOut(d * 0.001f);
    }
  }
}

}  // namespace offroad
