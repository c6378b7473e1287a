/*
 * Parks the player's car when it enters the garage trigger, lists the owned cars, and swaps the
 * parked car for the chosen one on leaving. Park opens the menu and builds the list, GarageButton
 * changes selectedCar and has the list rebuilt, and CloseGarage leads to SpawnCarAndOpenDoor. Two
 * flags guard the cycle: parked_ blocks a second parking while the menu is open, and armed_ keeps
 * the newly placed car from being parked at once. The car to be replaced is handed over through
 * MainGameManager's spawnedCar.
 */
#include "ownership/garage_entry_point.h"

#include <algorithm>

#include "missions/missions_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/garage_camera_trigger.h"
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
#include "platform/services/analytics.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "ownership/garage_button.h"

namespace offroad {

ENG_REGISTER_COMPONENT(GarageEntryPoint);
ENG_STATIC_RESET([] {
 GarageEntryPoint::obj = nullptr; 
});
namespace {

// Four owned cars need 4 * 270 = 1080 and still get the minimum width of 1260; five need 1350 and
// widen the list.
constexpr float kTileWidth = 270, kMinListWidth = 1260, kTileHeight = 300;
constexpr float kRearmDistance = 10;

// A level outside 0 to 2 leaves the three marks as they are, so an earlier mark can remain
// visible.
void ShowAlone(eng::GameObject* const (&marks)[3], int level) {
  if (level < 0 || level > 2) return;
  for (int i = 0; i < 3; ++i) Show(marks[i], i == level);
}
}  // namespace

void GarageEntryPoint::Awake() { obj = this; }

void GarageEntryPoint::OnTriggerEnter(eng::Collider* other) {
  // Enter comes first in the condition so that the car's colliders are tracked even during a test
  // drive or while the trigger is disarmed.
  if (!car_.Enter(other) || TestDriveController::IsTestDriveActive() || !armed_) return;
  Park();
}

void GarageEntryPoint::Update() {
  // The chosen car is placed inside the trigger: it parks again only after it drove out.
  if (armed_ || !pointToSpawnCar) return;
  eng::GameObject* car = venue::PlayerCar();
  // Distance is used instead of the exit event, and the tracked colliders are cleared along with
  // it, so leftovers of the replaced car cannot affect the next entry. At exactly 10 units the
  // trigger is still disarmed.
  if (car && eng::Vec3::Distance(car->transform()->position(), pointToSpawnCar->position()) > kRearmDistance) {
    armed_ = true;
    car_.Clear();
  }
}

void GarageEntryPoint::OnTriggerExit(eng::Collider* other) { car_.Exit(other); }

// Nothing changes unless both the game manager and SpawnCar exist. From then on parked_ stays set
// until SpawnCarAndOpenDoor clears it.
void GarageEntryPoint::Park() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  if (parked_ || !m || !sc) return;
  parked_ = true;
  venue::SetCarSettingsInteractable(false);
  sc->inGarage = true;
  GarageCameraTrigger* cams = GarageCameraTrigger::obj.get();
  // The cabin camera hands over only now; an outside one did on entering the garage.
  if (cams && cams->cameraChanger && cams->CabinCameraOn()) {
    cams->EnableGarageCamera();
    cams->cameraChanger->DisableAllCameras();
  }
  if (eng::Animator* door = GarageDoor::obj ? GarageDoor::obj->garageDoorAnimator.get() : nullptr;
      door && !door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor")) {
    // An opening still pending would lift it again at once.
    door->ResetTrigger("OpenDoor");
    door->SetTrigger("CloseDoor");
  }
  // Held in neutral where it stopped: the handbrake alone lets an automatic
  // gearbox drive it on against the door.
  VehicleController* vc = venue::PlayerVehicle();
  if (vc) {
    vc->transmission.transmissionType = TransmissionType::Manual;
    vc->transmission.SetGear(0);
    vc->input.SetHandbrake(1);
  }
  venue::SetMobileControlsShown(false);
  // The selection starts from the stored car each time, and must be set before the list is built,
  // which marks that tile.
  selectedCar = keys::SelectedCar.Get();
  UpdateButtonsData();
  // Parking refuels.
  if (pointToSpawnCar) {
    // The full capacity goes into the saved state, while the live fuel amount is not touched here.
    // Without a vehicle the stored fuel level is written back.
    SaveCarState::Save(pointToSpawnCar.get(), 0, vc ? vc->fuel.capacity : keys::FuelLevel.Get(), true);
    venue::MoveSpawnPoint();
  }
  // Remembered so that SpawnCarAndOpenDoor can destroy exactly this car.
  m->spawnedCar = sc->createdCar;
  Show(m->garageMenu.get(), true);
  Show(m->map.get(), false);
  venue::MarkNeedSync();
  if (FuelController::obj) FuelController::obj->HideNoFuel(false);
  eng::Resources::UnloadUnusedAssets();
}

// Rebuilds the whole list on each call, so tiles from an earlier call must not be kept.
// garageButtons gets one slot per catalogue car in menu order, and the slots of cars not owned
// stay null. With the order 2, 0, 1 and car 0 not owned, slots 0 and 2 are filled and their tiles
// stand at x = 0 and 270. Without a catalogue the list ends up empty.
void GarageEntryPoint::UpdateButtonsData() {
  MainGameManager* m = MainGameManager::obj.get();
  for (auto& b : garageButtons)
    if (b) eng::Destroy(b->gameObject());
  garageButtons.clear();
  const auto* cars = ownership::Catalogue();
  const int count = cars ? int(cars->size()) : 0;
  const int owned = ownership::OwnedCarCount(count);
  garageButtons.assign(count, nullptr);
  orderOfButtons = cars ? ownership::MenuOrder(*cars) : std::vector<int>{};
  auto* content = m && m->garageScrollViewContent ? m->garageScrollViewContent->GetComponent<eng::RectTransform>() : nullptr;
  if (content) content->sizeDelta = eng::Vector2(std::max(kMinListWidth, float(owned) * kTileWidth), kTileHeight);
  int shown = 0;
  // p indexes garageButtons too, so the menu order must not hold more entries than the catalogue.
  for (size_t p = 0; p < orderOfButtons.size() && buttonTemplate; ++p) {
    const int id = orderOfButtons[p];
    if (!ownership::IsCarOwned(id)) continue;
    eng::GameObject* tile = eng::Instantiate(buttonTemplate, content ? content->transform() : nullptr);
    GarageButton* b = tile ? tile->GetComponent<GarageButton>() : nullptr;
    if (!b) continue;
    tile->name = "Car" + std::to_string(id);
    b->id = id;
    if (b->carImage) b->carImage->sprite = (*cars)[id].carSprite;
    Show(b->selectedFrame.get(), id == selectedCar);
    // The selected car's tile cannot be pressed, which avoids a rebuild that would change nothing.
    if (auto* button = tile->GetComponent<eng::Button>()) button->interactable = id != selectedCar;
    // Counts placed tiles and not menu positions, so cars that are not owned leave no gaps.
    if (auto* r = tile->GetComponent<eng::RectTransform>()) r->anchoredPosition.x = float(shown++) * kTileWidth;
    garageButtons[p] = b;
  }
  UpdateCarInfo();
}

// Shows the ratings of the selected car, which may differ from the stored one until the player
// leaves. An id without a catalogue entry keeps the previous display.
void GarageEntryPoint::UpdateCarInfo() {
  MainGameManager* m = MainGameManager::obj.get();
  const Cars* c = ownership::CarAt(selectedCar);
  if (!m || !c) return;
  eng::GameObject* const offroad[3] = {m->garageOffroadLevel1.get(), m->garageOffroadLevel2.get(), m->garageOffroadLevel3.get()};
  eng::GameObject* const engine[3] = {m->garageEnginePower1.get(), m->garageEnginePower2.get(), m->garageEnginePower3.get()};
  eng::GameObject* const consumption[3] = {m->garageFuelConsumption1.get(), m->garageFuelConsumption2.get(),
                                           m->garageFuelConsumption3.get()};
  eng::GameObject* const tank[3] = {m->garageFuelTank1.get(), m->garageFuelTank2.get(), m->garageFuelTank3.get()};
  ShowAlone(offroad, int(c->offroadLevel));
  ShowAlone(engine, int(c->enginePower));
  ShowAlone(consumption, int(c->fuelConsumption));
  ShowAlone(tank, int(c->fuelTank));
  eng::GameObject* const boxes[4] = {m->garageNumberOfBoxes1.get(), m->garageNumberOfBoxes2.get(),
                                     m->garageNumberOfBoxes3.get(), m->garageNumberOfBoxes4.get()};
  // The count starts at 1 and the array at 0: three boxes show boxes[2]. Counts outside 1 to 4
  // change nothing.
  if (c->numberOfBoxes >= 1 && c->numberOfBoxes <= 4)
    for (int i = 0; i < 4; ++i) Show(boxes[i], i == c->numberOfBoxes - 1);
}

void GarageEntryPoint::SpawnCarAndOpenDoor() {
  MainGameManager* m = MainGameManager::obj.get();
  SpawnCar* sc = SpawnCar::obj.get();
  if (!m || !sc) return;
  parked_ = false;
  // Disarmed before the new car is spawned, as it appears inside the trigger and would otherwise
  // be parked again.
  armed_ = false;
  venue::SetCarSettingsInteractable(true);
  sc->inGarage = false;
  GarageCameraTrigger* cams = GarageCameraTrigger::obj.get();
  if (cams) cams->spawnedInGarage = false;
  // Must be read before the old car is destroyed, since the answer comes from that car's camera
  // switcher.
  const bool cabin = cams && cams->CabinCameraOn();
  // A selection that is not owned is not stored, so the stored car stays the previous one.
  if (ownership::IsCarOwned(selectedCar)) {
    keys::SelectedCar.Set(selectedCar);
    eng::IAnalytics::Get().SetUserProperty("SelectedCarID", std::to_string(selectedCar));
  }
  if (m->spawnedCar) {
    // SpawnCar lets go of the car before it is destroyed, but only if it still refers to the same
    // one.
    if (sc->createdCar == m->spawnedCar) {
      sc->createdCar = nullptr;
      sc->vc = nullptr;
    }
    eng::Destroy(m->spawnedCar.get());
    m->spawnedCar = nullptr;
  }
  if (GarageDoor::obj && GarageDoor::obj->garageDoorAnimator) GarageDoor::obj->garageDoorAnimator->SetTrigger("OpenDoor");
  Show(m->garageMenu.get(), false);
  sc->SpawnCarAtPosition();
  venue::SetMobileControlsShown(true);
  // A cabin view is handed back to the new car right here. From an outside view the garage camera
  // stays on until GarageCameraTrigger sees the car leave. cabin can be true only when cams is
  // set, so cams needs no further check.
  if (cabin) {
    if (eng::GameObject* car = venue::PlayerCar())
      if (auto* changer = car->GetComponentInChildren<CameraChanger>(true)) changer->DisableAllCamerasExceptCurrent();
    cams->DisableGarageCamera();
  }
  venue::SetMinimapAfterVenue();
  if (MissionsController::obj) MissionsController::obj->UpdateAllStartPoints();
}

void GarageEntryPoint::CloseGarage() {
  SpawnCarAndOpenDoor();
  venue::WatchInterstitial();
}

}  // namespace offroad
