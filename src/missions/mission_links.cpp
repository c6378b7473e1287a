/*
 * Forwards the mission code's requests to the car, save keys, ads, analytics and HUD, so missions
 * need not include those headers. Most calls pass straight through; the saving functions add rules
 * about test drives and order. Where a manager is tested and absent, the call does nothing.
 */
#include "missions/mission_links.h"

#include <limits>

#include "cloud/synchronization_manager.h"
#include "ownership/test_drive_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "player_car/game_ui_manager.h"
#include "player_car/player_car.h"
#include "player_car/vehicle_reset.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "world/game_time.h"
#include "vehicle/vehicle_controller.h"

namespace offroad::mission_links {

// Inside this namespace PlayerCar names this function, so the class has to be written as
// offroad::PlayerCar.
eng::GameObject* PlayerCar() { return offroad::PlayerCar::Object(); }

float PlayerCarSpeed() {
  VehicleController* vc = offroad::PlayerCar::Vehicle();
  return vc ? vc->Speed() : std::numeric_limits<float>::infinity();
}

float PlayerCarFuel() { return offroad::PlayerCar::Fuel(); }

void SavePose(const eng::Transform& pose, float lift) { offroad::PlayerCar::SavePose(pose, lift); }

void SaveFuelGarageAndTime() {
  // A test car's fuel is never the player's.
  if (TestDriveActive()) return;
  keys::FuelLevel.Set(PlayerCarFuel());
  keys::InGarage.Set(0);
  // Without a clock the time saved earlier stays.
  if (GameTime::obj) keys::GameTimeOfDay.Set(GameTime::obj->_timeOfDay);
}

void SaveCarStateFromCar(bool moveSpawnPoint) {
  // Checked here too, so that a test drive leaves the pose and spawn point alone as well as the
  // fuel.
  if (TestDriveActive()) return;
  // Without a car the old pose is kept, but the steps below still run.
  if (eng::GameObject* car = PlayerCar()) SavePose(*car->transform(), 1);
  // Must come after SavePose, as the spawn point follows the saved pose.
  if (moveSpawnPoint) MoveSpawnPoint();
  SaveFuelGarageAndTime();
}

void MoveSpawnPoint() { offroad::PlayerCar::MoveSpawnPoint(); }

void MarkNeedSync() {
  // This just raises a flag; no synchronisation runs in this call.
  if (SynchronizationManager::obj) SynchronizationManager::obj->needSync = true;
}

void ReleaseUnusedResources() { eng::Resources::UnloadUnusedAssets(); }

void WatchInterstitialAd() {
  if (AdsManager::obj) AdsManager::obj->WatchInterstitialAd();
}

bool TestDriveActive() { return TestDriveController::IsTestDriveActive(); }

bool MoveCarActive() { return VehicleReset::moveCar; }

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
