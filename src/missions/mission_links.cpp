#include "missions/mission_links.h"

#include <limits>

#include "cloud/synchronization_manager.h"
#include "ownership/test_drive_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "services/ads_manager.h"
#include "shell/keys.h"
#include "vehicle/vehicle_controller.h"

namespace offroad::mission_links {

namespace {
VehicleController* CarController() {
  eng::GameObject* car = PlayerCar();
  return car ? car->GetComponent<VehicleController>() : nullptr;
}
}  // namespace

eng::GameObject* PlayerCar() { return SpawnCar::obj ? SpawnCar::obj->createdCar.get() : nullptr; }

float PlayerCarSpeed() {
  VehicleController* vc = CarController();
  return vc ? vc->Speed() : std::numeric_limits<float>::infinity();
}

float PlayerCarFuel() {
  VehicleController* vc = CarController();
  return vc ? vc->fuel.amount : keys::FuelLevel.Get();
}

void SavePose(const eng::Transform& pose, float lift) {
  const eng::Vector3 p = pose.position();
  const eng::Vector3 e = pose.eulerAngles();
  keys::SavedCarPositionX.Set(p.x);
  keys::SavedCarPositionY.Set(p.y + lift);
  keys::SavedCarPositionZ.Set(p.z);
  keys::SavedCarRotationX.Set(e.x);
  keys::SavedCarRotationY.Set(e.y);
  keys::SavedCarRotationZ.Set(e.z);
}

void SaveFuelGarageAndTime() {
  keys::FuelLevel.Set(PlayerCarFuel());
  keys::InGarage.Set(0);
}

void SaveCarStateFromCar(bool moveSpawnPoint) {
  if (eng::GameObject* car = PlayerCar()) SavePose(*car->transform(), 1);
  if (moveSpawnPoint) MoveSpawnPoint();
  SaveFuelGarageAndTime();
}

void MoveSpawnPoint() {}

void MarkNeedSync() {
  if (SynchronizationManager::obj) SynchronizationManager::obj->needSync = true;
}

void ReleaseUnusedResources() { eng::Resources::UnloadUnusedAssets(); }

void WatchInterstitialAd() {
  if (AdsManager::obj) AdsManager::obj->WatchInterstitialAd();
}

bool TestDriveActive() { return TestDriveController::IsTestDriveActive(); }

bool MoveCarActive() { return false; }

void SetDrivingControlsVisible(bool visible) {
  if (GameUIManager::obj) GameUIManager::obj->SetDrivingControlsShown(visible);
}

void SendEvent(std::string_view name) { eng::IAnalytics::Get().LogEvent(name); }
void SendEvent(std::string_view name, std::string_view param, int value) {
  eng::IAnalytics::Get().LogEvent(name, param, value);
}
void SetUserProperty(std::string_view name, std::string_view value) {
  eng::IAnalytics::Get().SetUserProperty(name, value);
}

}  // namespace offroad::mission_links
