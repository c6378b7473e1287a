/*
 * Runs a test drive of a car the player does not own, from leaving the shop to coming back.
 * StartTestDrive copies the stored car state, raises IsActive, clears the shop from the scene and
 * spawns the car; EndTestDriveAndReturnToShop removes it, writes the copy back and sets the shop
 * up again. EvacuateActiveTestDriveCar puts the car back at the start without ending the drive.
 * IsActive is what other code asks through IsTestDriveActive, and saved_ holds a value only
 * between the snapshot and its restoring or forgetting.
 */
#include "ownership/test_drive_controller.h"

#include "missions/missions_controller.h"
#include "missions/treasures/special_mode_collision_objects.h"
#include "missions/treasures/treasures_controller.h"
#include "ownership/car_shop_panel.h"
#include "ownership/ownership_rules.h"
#include "ownership/shop_controller.h"
#include "ownership/venue_links.h"
#include "player_car/camera_follow_in_shop.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "player_car/spawn_car.h"
#include "services/ads_manager.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(TestDriveController);
ENG_STATIC_RESET([] { TestDriveController::obj = nullptr; });

namespace {
// Treasures and special props are hidden while a test drive runs.
void SetCollectiblesVisible(bool visible) {
  if (TreasuresController::obj) TreasuresController::obj->SetTreasuresVisible(visible);
  if (SpecialModeCollisionObjects::obj) SpecialModeCollisionObjects::obj->SetSpecialObjectsVisible(visible);
}
}  // namespace

void TestDriveController::Awake() {
  obj = this;
  Show(returnToShopButton.get(), false);
}

void TestDriveController::OnDestroy() {
  // If the object goes away in mid-drive, the stored state is still put back.
  RestoreSnapshot();
  // Clears the static only if it still points here, so a newer instance that has already
  // registered itself is kept.
  if (obj.get() == this) obj = nullptr;
}

void TestDriveController::OnApplicationQuit() { RestoreSnapshot(); }

bool TestDriveController::CanStartTestDrive(int carId) const {
  const auto* cars = ownership::Catalogue();
  // The id is range-checked before the ownership lookup: with 5 cars, 0 to 4 pass, while -1 and 5
  // are refused. A running drive refuses a second one, which would otherwise overwrite the
  // snapshot.
  return AdsManager::testdrive_available && !IsActive && cars && carId >= 0 && carId < int(cars->size()) &&
         !ownership::IsCarOwned(carId);
}

bool TestDriveController::HasUnpurchasedCars() const {
  const auto* cars = ownership::Catalogue();
  // With no catalogue the answer is false, the same as when every car is owned.
  return cars && ownership::OwnedCarCount(int(cars->size())) < int(cars->size());
}

void TestDriveController::RequestStartTestDrive(int carId) {
  if (CanStartTestDrive(carId)) StartTestDrive(carId);
}

void TestDriveController::Snapshot() {
  SavedCarState s{};
  s.pos[0] = keys::SavedCarPositionX.Get();
  s.pos[1] = keys::SavedCarPositionY.Get();
  s.pos[2] = keys::SavedCarPositionZ.Get();
  s.rot[0] = keys::SavedCarRotationX.Get();
  s.rot[1] = keys::SavedCarRotationY.Get();
  s.rot[2] = keys::SavedCarRotationZ.Get();
  s.fuel = keys::FuelLevel.Get();
  s.inGarage = keys::InGarage.Get();
  s.selectedCar = keys::SelectedCar.Get();
  saved_ = s;
}

void TestDriveController::RestoreSnapshot() {
  // An empty saved_ makes this a no-op. That lets the normal end, OnDestroy and OnApplicationQuit
  // all call it: the first call restores and resets, and later ones cannot overwrite newer values
  // with old ones.
  if (!saved_) return;
  const SavedCarState& s = *saved_;
  keys::SavedCarPositionX.Set(s.pos[0]);
  keys::SavedCarPositionY.Set(s.pos[1]);
  keys::SavedCarPositionZ.Set(s.pos[2]);
  keys::SavedCarRotationX.Set(s.rot[0]);
  keys::SavedCarRotationY.Set(s.rot[1]);
  keys::SavedCarRotationZ.Set(s.rot[2]);
  keys::FuelLevel.Set(s.fuel);
  keys::InGarage.Set(s.inGarage);
  keys::SelectedCar.Set(s.selectedCar);
  saved_.reset();
}

eng::GameObject* TestDriveController::SpawnTestCar() {
  ShopController* shop = ShopController::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  // The car needs the parking anchor beside the shop; without it or SpawnCar the result is null
  // and nothing is spawned.
  if (!sc || !shop || !shop->nearShopCarPosition) return nullptr;
  sc->SpawnTemporaryCar(TestDriveCarId, shop->nearShopCarPosition->position(), shop->nearShopCarPosition->rotation(),
                        kTankFraction);
  return sc->createdCar.get();
}

void TestDriveController::StartTestDrive(int carId) {
  // Checked again because this method is public and can be called without RequestStartTestDrive.
  if (!CanStartTestDrive(carId)) return;
  // The snapshot must come before the test car is spawned, while the keys still hold the player's
  // own state.
  Snapshot();
  // Raised before the scene changes, so OpenShop, the shop's trigger and toy purchases already
  // refuse while the rest is being set up. TestDriveCarId must be set by then too, since
  // SpawnTestCar reads it.
  IsActive = true;
  TestDriveCarId = carId;
  MainGameManager* m = MainGameManager::obj.get();
  ShopController* shop = ShopController::obj.get();
  if (m) {
    venue::SetCarSettingsInteractable(false);
    m->dontPaint = false;
    Show(m->shopCharacter.get(), false);
    Show(m->enterShopMenu.get(), false);
    Show(m->carShopPanel.get(), false);
    Show(m->map.get(), false);
    m->SetBirdsVolumeParameter(0);
  }
  if (shop) {
    // The preview is a separate object from the car to be driven, which SpawnCar creates below.
    shop->DestroyPreview();
    if (shop->cameraFollowInShop) shop->cameraFollowInShop->SetEnabled(false);
    Show(shop->shopCamera.get(), false);
    if (shop->shopAnimator) shop->shopAnimator->SetEnabled(true);
    Show(shop->enterShopPoint.get(), false);
  }
  // The player is outside now, although the shop was not left through CloseShop.
  if (SpawnCar::obj) SpawnCar::obj->inShop = false;
  if (m)
    for (auto& g : m->garageObjects) Show(g.get(), false);
  if (MissionsController::obj) MissionsController::obj->SetMissionStartPointsVisibleForTestDrive(false);
  SetCollectiblesVisible(false);
  SpawnTestCar();
  venue::SetMobileControlsShown(true);
  venue::SetMoveCarButtonShown(true);
  venue::SetMinimapAfterVenue();
  if (m) m->ApplyTestDriveLockers();
  Show(returnToShopButton.get(), true);
}

void TestDriveController::EndTestDriveAndReturnToShop() {
  if (!IsActive) return;
  // Copied because TestDriveCarId is reset to -1 before the panel is told which car to select.
  const int carId = TestDriveCarId;
  MainGameManager* m = MainGameManager::obj.get();
  ShopController* shop = ShopController::obj.get();
  if (SpawnCar* sc = SpawnCar::obj.get(); sc && sc->createdCar) {
    eng::Destroy(sc->createdCar.get());
    sc->createdCar = nullptr;
    sc->vc = nullptr;
    sc->SetActiveVehicleForInput(nullptr);
  }
  // Only the reference is dropped: the preview itself was destroyed when the drive started.
  if (m) m->spawnedCar = nullptr;
  Show(returnToShopButton.get(), false);
  IsActive = false;
  TestDriveCarId = -1;
  // Runs after the test car is gone, so the player's own pose, fuel, garage flag and selected car
  // are the last values written here.
  RestoreSnapshot();
  if (keys::TutorialPassed.IsSet() || keys::GasStationPassed.IsSet()) {
    // The entry trigger was hidden at the start and returns only if there is still a car to buy:
    // with 4 of 5 owned it is shown, with 5 of 5 it stays hidden.
    if (shop) Show(shop->enterShopPoint.get(), HasUnpurchasedCars());
    SetCollectiblesVisible(true);
    if (MissionsController::obj) MissionsController::obj->UpdateAllStartPoints();
  }
  if (m) {
    venue::SetCarSettingsInteractable(false);
    Show(m->shopCharacter.get(), true);
    m->dontPaint = true;
    m->SetBirdsVolumeParameter(-80);
    Show(m->enterShopMenu.get(), false);
    Show(m->map.get(), false);
  }
  // Back inside, so the entry trigger ignores the cars on the stand again. The garage objects
  // hidden at the start are not shown here; CloseShop does that on leaving.
  if (SpawnCar::obj) SpawnCar::obj->inShop = true;
  venue::SetMobileControlsShown(false);
  venue::SetMoveCarButtonShown(false);
  if (shop) {
    if (shop->shopAnimator) shop->shopAnimator->SetTrigger("InsideShop");
    if (shop->shopCamera) {
      shop->shopCamera->SetActive(true);
      if (shop->inShopCameraPosition)
        shop->shopCamera->transform()->SetPositionAndRotation(shop->inShopCameraPosition->position(),
                                                              shop->inShopCameraPosition->rotation());
    }
  }
  if (CarShopPanel* panel = CarShopPanel::obj.get()) {
    // Set before the panel is shown or refreshed, so the car just driven is known to it by then.
    panel->preferredSelectedCar = carId;
    // Must be read before Show, which would make it true in every case. A panel that was already
    // active is refreshed by hand; one that goes from hidden to shown is not.
    const bool wasShown = m && m->carShopPanel && m->carShopPanel->activeSelf();
    if (m) Show(m->carShopPanel.get(), true);
    if (wasShown || !m || !m->carShopPanel) panel->UpdateButtonsData();
  }
  if (m) m->CheckLocker();
}

void TestDriveController::EvacuateActiveTestDriveCar() {
  ShopController* shop = ShopController::obj.get();
  if (!IsActive || !SpawnCar::obj || !shop || !shop->nearShopCarPosition) return;
  if (MainGameManager::obj) Show(MainGameManager::obj->brokenCarPanel.get(), false);
  eng::GameObject* car = SpawnCar::obj->createdCar.get();
  // If the car no longer exists a new one is spawned from TestDriveCarId; otherwise the same car
  // is moved and keeps its condition as far as this code goes.
  if (!car) {
    SpawnTestCar();
  } else {
    venue::PlaceCar(car, *shop->nearShopCarPosition);
    if (auto* rb = car->GetComponent<eng::Rigidbody>()) {
      // Moving a body does not stop it: without zeroing both velocities the car would go on
      // sliding or spinning from its new place.
      rb->SetVelocity(eng::Vector3(0, 0, 0));
      rb->SetAngularVelocity(eng::Vector3(0, 0, 0));
    }
  }
  venue::SetMobileControlsShown(true);
  venue::SetMoveCarButtonShown(true);
  venue::SetMinimapAfterVenue();
  if (MainGameManager::obj) MainGameManager::obj->ApplyTestDriveLockers();
  Show(returnToShopButton.get(), true);
}

}  // namespace offroad
