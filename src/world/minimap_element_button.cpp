/*
 * Runs one marker's icon: its badge, its selection mark, the popup, the scale of a shown area and
 * the teleport to the marker. Whether a marker is being navigated to is stored in the marker's own
 * showIndicator, which DisplayIndicator and HideIndicator write and MapMarkerCanvas reads when
 * placing the on-screen indicator.
 */
#include "world/minimap_element_button.h"

#include <cstdio>

#include "platform/core/gameobject.h"
#include "platform/log/log.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/spawn_car.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "world/map_marker.h"
#include "world/map_marker_system.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MinimapElementButton);

eng::Button* MinimapElementButton::ElementButton() {
  if (!elementButton) elementButton = gameObject()->GetComponent<eng::Button>();
  return elementButton.get();
}

eng::Transform* MinimapElementButton::MainObject() {
  if (!mainObject) mainObject = transform()->parent();
  return mainObject.get();
}

void MinimapElementButton::Initialize(MapMarker* marker) { ownerMarker = marker; }

// Reads bigMap only at the moment of the call, so it has to be called again after the map switches
// between corner and big.
void MinimapElementButton::UpdateIndicatorDisplayed() {
  MainGameManager* mgm = MainGameManager::obj.get();
  const bool big = mgm && mgm->bigMap;
  if (big) {
    if (MapMarker* owner = ownerMarker.get()) Show(indicatorDisplayedImage, owner->showIndicator);
  } else {
    Show(indicatorDisplayedImage, false);
  }
  if (eng::Button* b = ElementButton()) b->interactable = big;
}

void MinimapElementButton::ShowElementPopUp() {
  // The click sound belongs to the sound controller, which has none yet.
  if (MainGameManager::obj) MainGameManager::obj->ShowNavigationPopupOnMap(this);
}

void MinimapElementButton::ShowSelected() { Show(indicatorSelected, true); }
void MinimapElementButton::HideSelected() { Show(indicatorSelected, false); }

void MinimapElementButton::DisplayIndicator() {
  // The flag drives the on-screen indicator and the badge is only its sign on the icon, so both
  // change together.
  if (MapMarker* owner = ownerMarker.get()) owner->showIndicator = true;
  Show(indicatorDisplayedImage, true);
}

void MinimapElementButton::HideIndicator() {
  if (MapMarker* owner = ownerMarker.get()) owner->showIndicator = false;
  Show(indicatorDisplayedImage, false);
}

void MinimapElementButton::Update() {
  // Icons without an area are never rescaled here.
  if (!bigIcon) return;
  eng::Transform* main = MainObject();
  if (!main) return;
  // While the area is shown the whole icon follows the zoom, so at 0.5 it is drawn at half size;
  // otherwise the scale returns to 1.
  const float s = bigIcon->activeSelf() && MapMarkerSystem::obj ? MapMarkerSystem::obj->minimapScale : 1.0f;
  main->SetLocalScale({s, s, s});
}

void MinimapElementButton::TeleportToPoint() {
  SpawnCar* spawn = SpawnCar::obj.get();
  VehicleController* vc = spawn ? spawn->vc.get() : nullptr;
  if (!vc) return;
  eng::Rigidbody* rb = vc->GetComponent<eng::Rigidbody>();
  if (rb) {
    // Kinematic and asleep during the move, so the simulation does not push the body while its
    // pose is being set.
    rb->SetIsKinematic(true);
    rb->Sleep();
  }
  MapMarker* owner = ownerMarker.get();
  // The teleport point wins over the marker's own transform. With no owner the car stays where it
  // is, but the steps below still run.
  eng::Transform* target = owner ? (owner->teleportPoint ? owner->teleportPoint.get() : owner->transform()) : nullptr;
  if (target) {
    vc->transform()->SetPositionAndRotation(target->position(), target->rotation());
    // Hands the new pose to the physics before the body is woken, so it does not resume from the
    // old place.
    eng::Physics::SyncTransforms();
  }
  if (rb) {
    rb->WakeUp();
    rb->SetIsKinematic(false);
  }
  // The pose only: fuel, garage and clock stay, and nothing is marked dirty.
  SaveCarState::SavePose(vc->transform(), 1);
  const eng::Vector3 p = vc->transform()->position();
  char line[96];
  std::snprintf(line, sizeof line, "map: car teleported to (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  eng::Log::Info(line);
}

}  // namespace offroad
