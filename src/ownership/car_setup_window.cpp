/*
 * Fills the setup window with the selected car's ratings, additives and owned toys, and flies the
 * cabin camera to a toy slot while one is being set up. OnEnable takes the car id that
 * UpdateCarInfo looks up in the catalogue. SetupInteriorToy records the camera pose and the
 * objects it hides; ExitSetupInteriorToy restores both with a flight, while CloseMenu snaps the
 * camera back at once.
 */
#include "ownership/car_setup_window.h"

#include <string>

#include "ownership/additive_object.h"
#include "ownership/interior_toys_contoller.h"
#include "ownership/toy_button.h"
#include "ownership/venue_links.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/camera_changer.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_reset.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(CarSetupWindow);

namespace {

void ShowAlone(const std::array<Ref<GameObject>, 3>& marks, int level) {
  // A level outside 0..2 leaves the marks as they were instead of hiding all three.
  if (level < 0 || level > 2) return;
  for (int i = 0; i < 3; ++i) Show(marks[size_t(i)], i == level);
}

Transform* CabinCamera() {
  CameraChanger* cc = CameraChanger::obj;
  if (!cc || cc->vehicleCameras.size() < 2 || !cc->vehicleCameras[1]) return nullptr;
  return cc->vehicleCameras[1]->transform();
}

// The id is the car's index in the catalogue. Null covers both an id outside the list and a
// missing ContentManager.
const Cars* CarOf(int id) {
  ContentManager* cm = ContentManager::obj;
  return cm && id >= 0 && size_t(id) < cm->cars.size() ? &cm->cars[size_t(id)] : nullptr;
}

TweenOptions RealTime() {
  TweenOptions o;
  // Unscaled time lets the camera flight run at full speed even when game time is slowed or
  // paused.
  o.unscaled = 1;
  return o;
}

}  // namespace

// The additives shift only the mark shown, not the catalogue value. Engine level 1 shows as 2 and
// 2 stays 2; consumption level 1 shows as 0 and 0 stays 0.
int ShownEngineLevel(int level, bool engineAdditive) { return engineAdditive ? std::min(level + 1, 2) : level; }
int ShownConsumptionLevel(int level, bool fuelAdditive) { return fuelAdditive ? std::max(level - 1, 0) : level; }

void CarSetupWindow::OnEnable() {
  carId = keys::SelectedCar.Get();
  // The window covers the driving controls while it is open.
  venue::SetMobileControlsShown(false);
  if (const Cars* c = CarOf(carId); c && selectedCarImage) selectedCarImage->sprite = c->carSprite;
  const bool fuel = keys::FuelAdditive.Get() != 0, engine = keys::EngineAdditive.Get() != 0;
  if (fuel || engine) {
    Show(noAdditivesObject, false);
    AdditiveObject* fa = fuelAdditiveObject;
    AdditiveObject* ea = engineAdditiveObject;
    if (fa) Show(fa->gameObject(), keys::FuelAdditive.Get() == 1);
    if (fa && keys::FuelAdditive.Get() == 1) fa->UpdateValues();
    if (ea) Show(ea->gameObject(), keys::EngineAdditive.Get() == 1);
    if (ea && keys::EngineAdditive.Get() == 1) ea->UpdateValues();
  } else {
    Show(noAdditivesObject, true);
    if (AdditiveObject* fa = fuelAdditiveObject) Show(fa->gameObject(), false);
    if (AdditiveObject* ea = engineAdditiveObject) Show(ea->gameObject(), false);
  }
  UpdateCarInfo();
}

void CarSetupWindow::UpdateCarInfo() {
  const Cars* c = CarOf(carId);
  if (!c) return;
  ShowAlone(ratingMarks[0], int(c->offroadLevel));
  ShowAlone(ratingMarks[1], ShownEngineLevel(int(c->enginePower), keys::EngineAdditive.Get() == 1));
  ShowAlone(ratingMarks[2], ShownConsumptionLevel(int(c->fuelConsumption), keys::FuelAdditive.Get() == 1));
  ShowAlone(ratingMarks[3], int(c->fuelTank));
  // The count is 1-based and the marks are 0-based, so 3 boxes show mark 2. Another count changes
  // nothing.
  if (c->numberOfBoxes >= 1 && c->numberOfBoxes <= 4)
    for (int i = 0; i < 4; ++i) Show(numberOfBoxes[size_t(i)], i == c->numberOfBoxes - 1);
}

void CarSetupWindow::CloseMenu() {
  SpawnCar* sc = SpawnCar::obj;
  MainGameManager* mgm = MainGameManager::obj;
  const bool venue = sc && (sc->inGarage || sc->inCarService || sc->inShop);
  const bool station = mgm && IsShown(mgm->gasStationPanel);
  // The driving controls stay hidden if the window was opened over a venue, the gas station panel
  // or a car being moved.
  if (!venue && !VehicleReset::moveCar && !station) venue::SetMobileControlsShown(true);
  // A flight still running would overwrite the pose set below, so both tweens are stopped first.
  moveTween.Stop();
  rotateTween.Stop();
  if (Transform* cam = CabinCamera()) {
    if (camPosSaved) cam->SetLocalPosition(initialCamPos);
    if (camRotSaved) cam->SetLocalEulerAngles(initialCamRot);
  }
  // The next setup then records a fresh pose instead of reusing this one.
  camPosSaved = camRotSaved = false;
  if (CameraChanger* cc = CameraChanger::obj) cc->interiorSetup = false;
}

void CarSetupWindow::EnterInteriorSetup(bool tutorial) {
  if (CameraChanger* cc = CameraChanger::obj) cc->interiorSetup = true;
  if (tutorial) {
    Show(toyTutorialPanel2, false);
    Show(toyTutorialPanel4, true);
  }
}

void CarSetupWindow::ExitInteriorSetup() {
  if (CameraChanger* cc = CameraChanger::obj) cc->interiorSetup = false;
}

void CarSetupWindow::SetupInteriorToy(int slotId) {
  InteriorToysContoller* toys = InteriorToysContoller::obj;
  Transform* cam = CabinCamera();
  if (!toys || !cam || slotId < 0 || size_t(slotId) >= toys->toysSlots.size()) return;
  // Saved only once until the window closes. When a second slot is picked, the camera already
  // stands at the first slot's pose, which must not become the one to return to.
  if (!camPosSaved) initialCamPos = cam->localPosition(), camPosSaved = true;
  if (!camRotSaved) initialCamRot = cam->localEulerAngles(), camRotSaved = true;
  const InteriorToy& slot = toys->toysSlots[size_t(slotId)];
  moveTween.Stop();
  rotateTween.Stop();
  moveTween = TweenLocalPosition(cam, slot.interiorCameraPosition, kCameraFlight, RealTime());
  rotateTween = TweenLocalEuler(cam, slot.interiorCameraRotation, kCameraFlight, RealTime());
  toys->selectedSlot = slotId;
  objectsStatuses.assign(objectsToDisableInSlots.size(), false);
  // Only objects active at this moment are recorded, so leaving the slot does not show ones that
  // were already hidden.
  for (size_t i = 0; i < objectsToDisableInSlots.size(); ++i)
    if (GameObject* go = objectsToDisableInSlots[i]; go && go->activeSelf()) {
      objectsStatuses[i] = true;
      go->SetActive(false);
    }
  ToysUpdate();
  // The tutorial step runs once: the flag is dropped and its completion is stored.
  if (showTutorial) {
    showTutorial = false;
    Show(toyTutorialPanel4, false);
    Show(toyTutorialPanel3, false);
    keys::ToyTutorial.Set(1);
  }
}

void CarSetupWindow::ExitSetupInteriorToy() {
  // The saved flags stay set, so picking another slot during the flight back still keeps the
  // original pose.
  if (Transform* cam = CabinCamera(); cam && camPosSaved) {
    moveTween.Stop();
    rotateTween.Stop();
    moveTween = TweenLocalPosition(cam, initialCamPos, kCameraFlight, RealTime());
    rotateTween = TweenLocalEuler(cam, initialCamRot, kCameraFlight, RealTime());
  }
  // Bounded by both lists; with no setup recorded the statuses are empty and nothing is shown.
  for (size_t i = 0; i < objectsToDisableInSlots.size() && i < objectsStatuses.size(); ++i)
    if (objectsStatuses[i]) Show(objectsToDisableInSlots[i], true);
  objectsStatuses.clear();
}

void CarSetupWindow::ShowTutorial(bool show) { showTutorial = show; }

// Rebuilds the whole list. The old button objects are destroyed before their references are
// cleared, and without a ContentManager the list stays empty.
void CarSetupWindow::ToysUpdate() {
  for (auto& b : toyButtons)
    if (ToyButton* t = b) Destroy(t->gameObject());
  toyButtons.clear();
  ContentManager* cm = ContentManager::obj;
  if (!cm) return;
  int owned = 0;
  for (size_t t = 0; t < cm->interiorToys.size(); ++t) owned += keys::PurchasedToy.Get(int(t)) == 1;
  // One button side of width is added beyond the owned toys: 3 toys give 4 sides, and none still
  // give 1.
  if (RectTransform* area = buttonsParent) area->sizeDelta = Vector2(float(owned) * kToyButtonSide + kToyButtonSide, kToyButtonSide);
  if (!buttonTemplate) return;
  for (size_t t = 0; t < cm->interiorToys.size(); ++t) {
    if (keys::PurchasedToy.Get(int(t)) != 1) continue;
    GameObject* go = Instantiate(buttonTemplate, buttonsParent ? static_cast<Transform*>(buttonsParent->transform()) : nullptr);
    ToyButton* b = go ? go->GetComponentInChildren<ToyButton>(true) : nullptr;
    if (!b) continue;
    go->name = "Toy" + std::to_string(t);
    // The id is the catalogue index, not the position in the row. With toys 0 and 2 owned, the
    // second button is Toy2 with id 2.
    b->id = int(t);
    b->window = this;
    if (Image* img = go->GetComponent<Image>()) img->sprite = cm->interiorToys[t].toySprite;
    bool used = false;
    // A toy stored in any slot gets a disabled button, so it cannot be picked for a second slot.
    for (int s = 0; s < InteriorToysContoller::kSlots; ++s) used = used || StoredToyInSlot(s) == int(t);
    if (Button* btn = go->GetComponent<Button>()) btn->interactable = !used;
    Show(b->toyIsUsed, used);
    toyButtons.emplace_back(b);
  }
}

}  // namespace offroad
