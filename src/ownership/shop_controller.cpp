/*
 * Moves the player into and out of the car shop. OpenShop stores the car's pose and fuel, removes
 * the driven car, puts a car on the preview stand and shows the panel; CloseShop undoes this and
 * has SpawnCar create the player's car again. The first visit is split into steps instead:
 * SpawnCarInTutorial, then OpenShopFromTutorial, then CameraIsInside once the fly-in is over. The
 * visits share MainGameManager::spawnedCar, which holds the preview, and SpawnCar::inShop, which
 * ShopEntryPoint reads to keep its menu away.
 */
#include "ownership/shop_controller.h"

#include "missions/mission_points.h"
#include "missions/missions_controller.h"
#include "ownership/car_shop_panel.h"
#include "ownership/garage_door.h"
#include "ownership/ownership_rules.h"
#include "ownership/test_drive_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "player_car/camera_follow_in_shop.h"
#include "player_car/game_ui_manager.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {

using namespace shop;

ENG_REGISTER_COMPONENT(ShopController);
// obj is a class static and so is not tied to the life of one component; this hook clears it.
ENG_STATIC_RESET([] {
 ShopController::obj = nullptr; 
});
namespace shop {

// Without a MissionsController the answer is false, so a missing controller does not block the
// shop.
bool MissionActive() { return MissionsController::obj && !MissionsController::obj->activeMissionsIds.empty(); }
}  // namespace shop

namespace {

void SetBirds(float db) {
  if (MainGameManager::obj) MainGameManager::obj->SetBirdsVolumeParameter(db);
}
}  // namespace

void ShopController::Awake() { obj = this; }

CarShopPanel* ShopController::Panel() {
  if (CarShopPanel::obj) return CarShopPanel::obj.get();
  MainGameManager* m = MainGameManager::obj.get();
  return m && m->carShopPanel ? m->carShopPanel->GetComponentInChildren<CarShopPanel>(true) : nullptr;
}

// The previous preview is not removed here, and spawnedCar is simply overwritten. Callers run
// DestroyPreview first, otherwise the old car would stay on the stand with nothing pointing to it.
// A null result leaves spawnedCar as it was.
eng::GameObject* ShopController::SpawnPreview(int id) {
  const Cars* c = ownership::CarAt(id);
  MainGameManager* m = MainGameManager::obj.get();
  if (!c || !m) return nullptr;
  auto prefab = eng::Resources::Load<eng::Prefab>(c->resourceNameCar);
  if (!prefab) {
    eng::Log::Warning("shop: car template '" + c->resourceNameCar + "' not found");
    return nullptr;
  }
  eng::GameObject* car = carSpawnPoint ? eng::Instantiate(*prefab, carSpawnPoint->position(), carSpawnPoint->rotation())
                                       : eng::Instantiate(*prefab);
  m->spawnedCar = car;
  return car;
}

void ShopController::DestroyPreview() {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m || !m->spawnedCar) return;
  eng::Destroy(m->spawnedCar.get());
  // Cleared along with the destruction, so a second DestroyPreview finds nothing to do.
  m->spawnedCar = nullptr;
}

void ShopController::OpenShop() {
  if (TestDriveController::IsTestDriveActive()) return;
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  if (!m) return;
  venue::SetCarSettingsInteractable(false);
  if (sc) sc->inShop = true;
  // The car waits outside: nothing on the screen drives while the shop is open.
  venue::SetDrivingControlsShown(false);
  Show(m->shopCharacter.get(), true);
  m->dontPaint = true;
  SetBirds(-80);

  // The car waits beside the shop with a full tank.
  VehicleController* vc = venue::PlayerVehicle();
  // Read before the car is destroyed below. With a capacity of 60 and 12 left, 60 is stored; with
  // no vehicle to ask, the stored level is written back unchanged.
  const float full = vc ? vc->fuel.capacity : keys::FuelLevel.Get();
  if (nearShopCarPosition) {
    venue::SaveCarState(*nearShopCarPosition, 0, full);
    venue::MoveSpawnPoint();
  }
  // Every link to the driven car goes with it: createdCar, vc and the input target would otherwise
  // still refer to a destroyed object.
  if (sc && sc->createdCar) {
    eng::Destroy(sc->createdCar.get());
    sc->createdCar = nullptr;
    sc->vc = nullptr;
    sc->SetActiveVehicleForInput(nullptr);
  }

  CarShopPanel* panel = Panel();
  if (panel) {
    const auto* cars = ownership::Catalogue();
    // With no catalogue the order is empty, which also replaces whatever an earlier visit left
    // there.
    panel->orderOfButtons = cars ? ownership::MenuOrder(*cars) : std::vector<int>{};
    const int first = ownership::FirstUnownedCar(panel->orderOfButtons);
    DestroyPreview();
    panel->selectedCar = first;
    // A negative id means there is no car to offer: the stand stays empty, while selectedCar still
    // takes the negative value.
    if (first >= 0) SpawnPreview(first);
  }
  Show(m->enterShopMenu.get(), false);
  if (shopAnimator) shopAnimator->SetTrigger("InsideShop");
  if (shopCamera) {
    shopCamera->SetActive(true);
    if (inShopCameraPosition)
      shopCamera->transform()->SetPositionAndRotation(inShopCameraPosition->position(), inShopCameraPosition->rotation());
  }
  Show(m->carShopPanel.get(), true);
  // The buttons are refreshed directly only if the panel really became visible; a hidden parent
  // would keep it inactive even after Show.
  if (panel && m->carShopPanel && m->carShopPanel->activeInHierarchy()) panel->UpdateButtonsData();
  Show(m->map.get(), false);
  venue::MarkNeedSync();
  eng::Resources::UnloadUnusedAssets();
  venue::TimedInterstitial();
}

void ShopController::CloseShop() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  if (!m) return;
  // The ownership check comes before anything is changed, so a refused exit leaves the shop
  // exactly as it was.
  const auto* cars = ownership::Catalogue();
  // With no car of one's own (the tutorial's first visit) there is nothing to drive out in.
  if (ownership::OwnedCarCount(cars ? int(cars->size()) : 0) == 0) {
    eng::Log::Info("shop: no car owned yet, staying in the shop");
    return;
  }
  m->dontPaint = false;
  venue::SetCarSettingsInteractable(true);
  // Cleared before SpawnCarAtPosition, so ShopEntryPoint is reacting to cars again by the time the
  // player's car exists.
  if (sc) sc->inShop = false;
  Show(m->carShopCloseButton.get(), false);
  if (CarShopPanel* panel = Panel()) panel->ClosePreview();
  // The garage matters from the second car on: with one car owned its objects and door are left
  // alone, with two they are shown and opened. The stored flag limits the tutorial panel to the
  // first such exit.
  if (ownership::OwnedCarCount(cars ? int(cars->size()) : 0) > 1) {
    for (auto& g : m->garageObjects) Show(g.get(), true);
    if (keys::GarageTutorialWasShown.Get() == 0) {
      keys::GarageTutorialWasShown.Set(1);
      Show(m->garageTutorial.get(), true);
    }
    if (GarageDoor::obj && GarageDoor::obj->garageDoorAnimator) GarageDoor::obj->garageDoorAnimator->SetTrigger("OpenDoor");
  }
  SetBirds(0);
  venue::SetDrivingControlsShown(true);
  Show(m->carShopPanel.get(), false);
  // The preview and the shop camera go before the player's car is spawned, so the two cars are not
  // handled side by side.
  DestroyPreview();
  Show(shopCamera.get(), false);
  if (sc) sc->SpawnCarAtPosition();
  venue::WatchInterstitial();
  Show(m->shopCharacter.get(), false);
  venue::SetMinimapAfterVenue();
  // Either key is enough; until one of them is set, the mission start points are not refreshed
  // from here.
  if (keys::TutorialPassed.IsSet() || keys::GasStationPassed.IsSet()) {
    if (MissionsController::obj) MissionsController::obj->UpdateAllStartPoints();
  }
}

void ShopController::SpawnCarInTutorial() {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  // Stays true through the whole approach and is cleared by CameraIsInside.
  m->movingToShop = true;
  DestroyPreview();
  m->dontPaint = true;
  // Catalogue car 0 is fixed for the first visit; OpenShopFromTutorial selects the same index on
  // the panel, and the two must agree.
  SpawnPreview(0);
  Show(m->shopCharacter.get(), true);
}

void ShopController::OpenShopFromTutorial() {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  SetBirds(-80);
  if (shopCamera) {
    shopCamera->SetActive(true);
    if (inShopCameraPosition)
      shopCamera->transform()->SetPositionAndRotation(inShopCameraPosition->position(), inShopCameraPosition->rotation());
  }
  // The panel is not shown yet. That is left to CameraIsInside, which is registered by name in
  // Visit and is called directly below only when there is no animator.
  if (shopAnimator) shopAnimator->SetTrigger("MoveInside");
  if (CarShopPanel* panel = Panel()) panel->selectedCar = 0;
  Show(m->spawnedCharacter.get(), false);
  Show(m->topBar.get(), true);
  if (SpawnCar::obj) SpawnCar::obj->inShop = true;
  // Without a camera rig nothing would end the fly-in.
  if (!shopAnimator) CameraIsInside();
}

void ShopController::CameraIsInside() {
  MainGameManager* m = MainGameManager::obj.get();
  if (!m) return;
  m->movingToShop = false;
  Show(m->carShopPanel.get(), true);
  Show(m->topBar.get(), true);
  // The way out is the panel's own leave button.
  Show(m->carShopCloseButton.get(), false);
}

}  // namespace offroad
