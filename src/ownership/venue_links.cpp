#include "ownership/venue_links.h"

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

namespace offroad::venue {

eng::GameObject* PlayerCar() { return offroad::PlayerCar::Object(); }

VehicleController* PlayerVehicle() { return offroad::PlayerCar::Vehicle(); }

void SaveCarState(const eng::Transform& pose, float lift, float fuel) {
  offroad::PlayerCar::SaveState(pose, lift, fuel, false);
}

void MoveSpawnPoint() { offroad::PlayerCar::MoveSpawnPoint(); }

void SaveCarStateFromCar() {
  eng::GameObject* car = PlayerCar();
  if (!car) return;
  SaveCarState(*car->transform(), 1, offroad::PlayerCar::Fuel());
}

void SetCarSettingsInteractable(bool interactable) {
  MainGameManager* m = MainGameManager::obj.get();
  if (m && m->carSettingsButton) m->carSettingsButton->interactable = interactable;
}

void RestoreCarSettingsButton() {
  SetCarSettingsInteractable(keys::MissionCar.Get() == 0 && !TestDriveController::IsTestDriveActive());
}

void SetMinimapAfterVenue() {
  if (MainGameManager* m = MainGameManager::obj.get())
    if (keys::Minimap.Get() == 0) Show(m->map.get(), true);
}

void SetMoveCarButtonShown(bool shown) {
  if (GameUIManager::obj) Show(GameUIManager::obj->MoveCarButton.get(), shown);
}

void SetMobileControlsShown(bool shown) {
  if (GameUIManager::obj) Show(GameUIManager::obj->MobileControls.get(), shown);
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
    rb->SetIsKinematic(true);
    rb->Sleep();
  }
  car->transform()->SetPositionAndRotation(pose.position(), pose.rotation());
  if (rb) {
    rb->WakeUp();
    rb->SetIsKinematic(false);
  }
  eng::Physics::SyncTransforms();
}

}  // namespace offroad::venue
