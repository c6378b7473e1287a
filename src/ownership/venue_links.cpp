/*
 * Gives venue code one set of calls for the player's car, its saved state, the HUD controls and
 * ads. Most are thin forwards that do nothing when the manager they need is absent. The two
 * placement functions do the real work: PlaceCar moves a body without leftover speed, and
 * PlaceCarOnGround builds on it to find the ground and set the tyres on it.
 */
#include "ownership/venue_links.h"

#include <algorithm>

#include "cloud/synchronization_manager.h"
#include "missions/mission_links.h"
#include "ownership/test_drive_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/controls.h"
#include "player_car/game_ui_manager.h"
#include "player_car/player_car.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad::venue {

eng::GameObject* PlayerCar() { return offroad::PlayerCar::Object(); }

VehicleController* PlayerVehicle() { return offroad::PlayerCar::Vehicle(); }

void SaveCarState(const eng::Transform& pose, float lift, float fuel) {
  offroad::PlayerCar::SaveState(pose, lift, fuel, false);
}

void MoveSpawnPoint() { offroad::PlayerCar::MoveSpawnPoint(); }

void SaveCarStateFromCar() {
  eng::GameObject* car = PlayerCar();
  // With no car the saved state stays as it was.
  if (!car) return;
  SaveCarState(*car->transform(), 1, offroad::PlayerCar::Fuel());
}

void SetCarSettingsInteractable(bool interactable) {
  MainGameManager* m = MainGameManager::obj.get();
  if (m && m->carSettingsButton) m->carSettingsButton->interactable = interactable;
}

void RestoreCarSettingsButton() {
  // Both conditions must hold: the mission-car key is 0 and no test drive is running.
  SetCarSettingsInteractable(keys::MissionCar.Get() == 0 && !TestDriveController::IsTestDriveActive());
}

void SetMinimapAfterVenue() {
  // Acts only when the key is 0; for other values the map is left as it is, not hidden.
  if (MainGameManager* m = MainGameManager::obj.get())
    if (keys::Minimap.Get() == 0) Show(m->map.get(), true);
}

void SetMoveCarButtonShown(bool shown) {
  if (GameUIManager::obj) Show(GameUIManager::obj->MoveCarButton.get(), shown);
}

void SetMobileControlsShown(bool shown) {
  if (GameUIManager::obj) Show(GameUIManager::obj->MobileControls.get(), shown);
}

void SetDrivingControlsShown(bool shown) {
  if (GameUIManager::obj) GameUIManager::obj->SetDrivingControlsShown(shown);
}

void MarkNeedSync() { mission_links::MarkNeedSync(); }

void TimedInterstitial() {
  if (AdsManager::obj) AdsManager::obj->TimedInterstitialShow();
}

void WatchInterstitial() { mission_links::WatchInterstitialAd(); }

void PlaceCar(eng::GameObject* car, const eng::Transform& pose) {
  if (!car) return;
  eng::Rigidbody* rb = car->GetComponent<eng::Rigidbody>();
  if (rb) {
    // The body is kinematic while it is moved, so the physics does not drive it during the jump.
    rb->SetIsKinematic(true);
    rb->Sleep();
  }
  car->transform()->SetPositionAndRotation(pose.position(), pose.rotation());
  if (rb) {
    rb->WakeUp();
    rb->SetIsKinematic(false);
    // A kinematic body ignores Sleep: the speed it came with is cleared here.
    rb->SetVelocity(eng::Vector3(0, 0, 0));
    rb->SetAngularVelocity(eng::Vector3(0, 0, 0));
  }
  // Pushes the new pose to the physics world at once, so queries made right after see the car
  // here.
  eng::Physics::SyncTransforms();
}

void PlaceCarOnGround(eng::GameObject* car, const eng::Transform& pose) {
  if (!car) return;
  const eng::Vector3 at = pose.position();
  float ground = at.y;
  eng::Rigidbody* rb = car->GetComponent<eng::Rigidbody>();
  // The ray starts 100 above the pose and runs 200 down, so it covers 100 either side of the
  // pose's height. With no usable hit, ground keeps that height.
  for (const eng::RaycastHit& h : eng::Physics::RaycastAll(at + eng::Vector3(0, 100, 0), eng::Vector3(0, -1, 0), 200,
                                                          eng::Physics::DefaultRaycastLayers,
                                                          eng::QueryTriggerInteraction::Ignore)) {
    if (rb && h.rigidbody.get() == rb) continue;  // the car itself, towed from close by
    ground = h.point.y;
    break;
  }
  // Comes before the wheels are measured, because their world positions must be those at the
  // target pose and rotation.
  PlaceCar(car, pose);
  // Lift the body so the lowest tyre, its spring let right out, just meets
  // the ground: the car settles onto its springs instead of out of the ground.
  float lift = 0;
  for (WheelController* wc : car->GetComponentsInChildren<WheelController>(true)) {
    // Height of the tyre's lowest point relative to the pose. A wheel 0.5 above it with a 0.3
    // spring and 0.4 radius gives -0.2, so lift becomes 0.2; starting at 0, lift cannot lower the
    // car.
    const float bottom = wc->transform()->position().y - at.y - wc->spring.maxLength - wc->radius();
    lift = std::max(lift, -bottom);
  }
  if (rb) {
    rb->SetIsKinematic(true);
    rb->SetVelocity(eng::Vector3(0, 0, 0));
    rb->SetAngularVelocity(eng::Vector3(0, 0, 0));
  }
  // With ground at 10 and lift 0.2 the car goes to 10.22, leaving the lowest tyre 0.02 clear.
  car->transform()->SetPosition(eng::Vector3(at.x, ground + lift + 0.02f, at.z));
  if (rb) rb->SetIsKinematic(false);
  eng::Physics::SyncTransforms();
}

}  // namespace offroad::venue
