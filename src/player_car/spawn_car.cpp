/*
 * Builds the player's car and connects it to the rest of the game. SpawnCarAtPosition picks a
 * catalogue entry from the stored keys, CreateCar instantiates it, TakeCar finds and activates its
 * controller, and fuel, gearbox, cargo and traffic are then set up around vc and createdCar. With
 * missions in the scene, a routine removes the replaced cars at the end of the frame and rebuilds
 * the vehicle list afterwards. Update gives back the gearbox mode that a spawn held in manual, and
 * SaveCarState writes the keys for the next run.
 */
#include "player_car/spawn_car.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "missions/boxes_controller.h"
#include "missions/missions_controller.h"
#include "missions/story.h"
#include "ownership/car_service_controller.h"
#include "ownership/fuel_controller.h"
#include "ownership/ownership_rules.h"
#include "ownership/shop_controller.h"
#include "ownership/test_drive_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/physics.h"
#include "platform/ui/controls.h"
#include "player_car/game_ui_manager.h"
#include "player_car/mobile_input_manager.h"
#include "player_car/player_car_host.h"
#include "player_car/race_hooks.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "platform/anim/animator.h"
#include "shell/core/ui_access.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "world/game_time.h"
#include "world/traffic_component.h"
#include "player_car/check_point_manager.h"

namespace offroad {

using namespace eng;
using namespace spawn;

ENG_REGISTER_COMPONENT(SpawnCar);
ENG_STATIC_RESET([] {
  SpawnCar::obj = nullptr;
});
namespace {

constexpr int kRefuelTutorialMission = 1;
constexpr int kAlienMission = story::kPoliceStory;
constexpr int kAlienPassengerMission = story::kStoryFinale;

void SetInteractable(Button* b, bool on) {
  if (b) b->interactable = on;
}
}  // namespace

namespace spawn {

bool AllFinite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace spawn

namespace {

// Stored fuel may come from an older build or a cloud record: NaN reads as
// an empty tank and nothing beyond the tank reaches the car.
float TankClamp(float stored, float capacity) {
  // Tested before the clamp because std::clamp lets NaN through: both of its comparisons are
  // false.
  if (!std::isfinite(stored)) return 0;
  // With a 60 l tank a stored 75 gives 60 and -5 gives 0. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp does not allow.
  return std::clamp(stored, 0.0f, std::max(0.0f, capacity));
}

}  // namespace

// ---------------------------------------------------------------- SpawnCar

void SpawnCar::Awake() {
  obj = this;
  VehicleHost::current = &PlayerCarHost();
}

void SpawnCar::OnDestroy() {
  // Cleared only while it still points here, so a newer SpawnCar that has already taken the handle
  // keeps it.
  if (obj.get() == this) obj = nullptr;
  if (VehicleHost::current == &PlayerCarHost()) VehicleHost::current = nullptr;
}

VehicleChanger* SpawnCar::Changer() { return GetComponent<VehicleChanger>(); }

// Returns null when the template is missing or cannot be instantiated, and createdCar then still
// names the previous car.
GameObject* SpawnCar::CreateCar(const std::string& path, const Vector3& position, const Quaternion& rotation) {
  auto prefab = Resources::Load<Prefab>(path);
  if (!prefab) {
    Log::Warning("SpawnCar: no car template at '" + path + "'");
    return nullptr;
  }
  GameObject* car = Instantiate(*prefab, position, rotation);
  if (!car) return nullptr;
  // A car replaced earlier in this frame goes with the previous one.
  if (createdCar && createdCar.get() != car) replaced_.push_back(createdCar);
  createdCar = car;
  Physics::SyncTransforms();
  return car;
}

// Overwrites vc even when the template has no controller, so vc is null after a failure and
// callers test it before going on.
void SpawnCar::TakeCar(GameObject* car) {
  vc = car->GetComponent<VehicleController>();
  if (!vc) {
    Log::Warning("SpawnCar: the car template has no VehicleController");
    return;
  }
  vc->Activate();
}

// The early returns before the new car exists leave createdCar and vc at the previous car, so a
// failed lookup does not take the player's car away.
void SpawnCar::SpawnCarAtPosition() {
  ContentManager* content = ContentManager::obj;
  if (!content) {
    Log::Warning("SpawnCar: no catalogue in the scene");
    return;
  }
  // A stored choice outside the catalogue would leave every launch without
  // a car: mended first.
  ownership::MendStoredCarChoice();
  // A mission car has its own list and its own index key. SelectedCar is not written for it, so
  // the player's own choice applies again once MissionCar is no longer 1.
  const bool missionCar = keys::MissionCar.Get() == 1;
  const Cars* entry = missionCar ? content->MissionCarAt(keys::MissionCarId.Get()) : content->CarAt(keys::SelectedCar.Get());
  if (!entry) return;
  // Checked before anything is created, so a scene without placeholders
  // leaves no unplaced car behind.
  CheckPointManager* points = CheckPointManager::obj;
  if (!points || points->spawnPlaceholder.empty()) {
    Log::Warning("SpawnCar: no spawn placeholder in the scene");
    return;
  }
  GameObject* place = points->spawnPlaceholder[size_t(Random::Range(0, int(points->spawnPlaceholder.size())))];
  if (!place) {
    Log::Warning("SpawnCar: a spawn placeholder is missing");
    return;
  }
  GameObject* car = CreateCar(entry->resourceNameCar, place->transform()->position(), place->transform()->rotation());
  if (!car) return;

  MainGameManager* mgm = MainGameManager::obj;
  if (!missionCar) {
    // For the player's own car the service door opens only after one of the two tutorial keys has
    // been set.
    if ((keys::TutorialPassed.IsSet() || keys::GasStationPassed.IsSet()) && CarServiceController::obj) {
      ui::SetTrigger(CarServiceController::obj->doorAnimator, "OpenDoor");
      if (mgm)
        for (auto& o : mgm->carServiceObjects) Show(o, true);
    }
    // Inside one of the three venues the button keeps the state it had.
    if (mgm && !inShop && !inGarage && !inCarService) SetInteractable(mgm->carSettingsButton, true);
  } else {
    // A mission car gets no service: the door closes, the service objects are hidden and the
    // settings button goes off, whatever the tutorial keys say.
    if (CarServiceController::obj) {
      ui::SetTrigger(CarServiceController::obj->doorAnimator, "CloseDoor");
      if (mgm)
        for (auto& o : mgm->carServiceObjects) Show(o, false);
    }
    if (mgm) SetInteractable(mgm->carSettingsButton, false);
  }
  spawnPlaceholder = place->transform();
  TakeCar(car);
  if (!vc) return;

  MissionsController* missions = MissionsController::obj;
  // Without a MissionsController neither branch runs, and the fuel stays as TakeCar left it.
  if (missions) {
    if (missions->IsMissionActive(kRefuelTutorialMission)) {
      // This mission overrides the stored fuel with half a tank, 30 l of 60. The FuelLevel key
      // itself is not written here.
      vc->fuel.amount = 0.5f * vc->fuel.capacity;
      if (FuelController::obj) FuelController::obj->mediumLowFuelPlayed = true;
    } else {
      vc->fuel.amount = TankClamp(keys::FuelLevel.Get(), vc->fuel.capacity);
    }
  }

  // Remembered before the next line overwrites it. Update restores it on a later frame, or in the
  // Racing scene when the countdown asks for it.
  initialTransmissionType = vc->transmission.transmissionType;
  vc->transmission.transmissionType = TransmissionType::Manual;

  // Without missions the list is rebuilt at once and no car is destroyed. With them the rebuild
  // waits in the routine, because the replaced car is still in the scene now and would be listed
  // as well.
  if (!missions) {
    if (VehicleChanger* changer = Changer()) changer->FindVehicles();
  } else {
    StartRoutine(DestroyPreviousAndUpdateChanger());
    RestoreCargo();
  }

  if (TrafficComponent::obj && createdCar) RetargetTraffic(createdCar->transform(), 0);
  const Vector3 p = car->transform()->position();
  char line[160];
  // The length limit cuts a long resource name short instead of writing past the buffer.
  std::snprintf(line, sizeof line, "car spawned: %s at (%.2f, %.2f, %.2f) with %.1f l", entry->resourceNameCar.c_str(), p.x, p.y,
                p.z, vc->fuel.amount);
  Log::Info(line);
}

Routine SpawnCar::DestroyPreviousAndUpdateChanger() {
  co_await EndOfFrame();
  // Every car this spawn replaced goes, however many spawns ran in the frame;
  // the newest one stays.
  GameObject* newest = createdCar.get();
  if (MainGameManager* mgm = MainGameManager::obj) {
    if (mgm->spawnedCar && mgm->spawnedCar.get() != newest) Destroy(mgm->spawnedCar.get());
    mgm->spawnedCar = newest;
  }
  // With car X in the scene and A, B and C spawned in one frame, the list holds X, A and B. The
  // first routine to resume deals with all three, and the other two find it empty.
  for (auto& old : replaced_)
    if (old && old.get() != newest) Destroy(old.get());
  replaced_.clear();
  // Waits for the destroyed cars to be gone, so that FindVehicles does not pick them up again.
  co_await EndOfFrame();
  if (VehicleChanger* changer = Changer()) {
    changer->vehicles.clear();
    changer->FindVehicles();
  }
  if (ShopController::obj) Show(ShopController::obj->shopCamera, false);
}

// Puts the boxes and passengers of the active missions into the new car, choosing them by the last
// checkpoint stored for each mission.
void SpawnCar::RestoreCargo() {
  MissionsController* missions = MissionsController::obj;
  BoxesController* boxes = BoxesController::obj;
  if (!missions) return;
  for (int id : missions->activeMissionsIds) {
    if (id < 0 || size_t(id) >= missions->missions.size()) continue;
    const Mission& m = missions->missions[size_t(id)];
    // Asked separately from the value, so a mission with no stored checkpoint is not taken for one
    // that has reached a numbered checkpoint.
    const bool hasCheckpoint = keys::LastCheckPointOnMission.Exists(id);
    const int checkpoint = keys::LastCheckPointOnMission.Get(id);
    if (boxes) {
      // This employer's missions with a named box load a single box, and only until a checkpoint
      // is stored. The others load their full count whatever the checkpoint.
      if (m.employer == Mission::Employer::Vinnie && !m.boxToActivateName.empty()) {
        if (!hasCheckpoint) boxes->ActivateBoxes(1, m.employer, m.boxToActivateName);
      } else {
        boxes->ActivateBoxes(m.numberOfBoxes, m.employer, m.boxToActivateName);
      }
      // With 3 checkpoints this means index 2. The size becomes an int before the subtraction, so
      // an empty list gives -1 and not a huge unsigned number.
      if (hasCheckpoint && checkpoint == int(m.checkPoints.size()) - 1)
        boxes->ActivateBoxes(m.numberOfBoxesCheckPoint, m.employer, m.boxToActivateName);
    }
    if (!boxes) continue;
    // Gives null when the template or the seat is missing, so the passenger fields can be null
    // afterwards.
    auto seat = [](const std::string& name, Transform* under) -> GameObject* {
      auto prefab = Resources::Load<Prefab>("MissionsCharacters/" + name);
      return prefab && under ? Instantiate(*prefab, under) : nullptr;
    };
    if (m.hasPassenger) {
      boxes->passenger = seat(m.passengerTemplateName, boxes->passengerSpawnPoint);
      if (id == kAlienMission && checkpoint == 1) {
        boxes->secondPassenger = seat("alien", boxes->secondPassengerSpawnPoint);
      } else if (id == kAlienMission && checkpoint == 2) {
        // The passenger was seated just above, as for other missions, and is taken out again at
        // this checkpoint. Clearing the field keeps it from naming a destroyed object.
        if (boxes->passenger) Destroy(boxes->passenger.get());
        boxes->passenger = nullptr;
      }
    } else if (id == kAlienPassengerMission && checkpoint == 1 && boxes->passengerSpawnPoint) {
      Transform* p = boxes->passengerSpawnPoint;
      p->SetLocalPosition(p->localPosition() + Vector3(0, 0.174f, 0));
      boxes->passenger = seat("alien", p);
    }
  }
}

// Reads no stored keys and starts no routine: the input list changes within this call. The car it
// replaces is not destroyed here but waits in replaced_ until the routine of a regular spawn
// empties that list.
void SpawnCar::SpawnTemporaryCar(int carIndex, const Vector3& position, const Quaternion& rotation, float fuelPercent) {
  ContentManager* content = ContentManager::obj;
  const Cars* entry = content ? content->CarAt(carIndex) : nullptr;
  if (!entry) return;
  if (!AllFinite(position)) {
    Log::Warning("SpawnCar: the test-drive pose is not a number");
    return;
  }
  GameObject* car = CreateCar(entry->resourceNameCar, position, rotation);
  if (!car) return;
  TakeCar(car);
  if (!vc) return;
  // A fraction of 0.25 puts 15 l in a 60 l tank; 1.5 counts as full and NaN as empty.
  const float share = std::isfinite(fuelPercent) ? std::clamp(fuelPercent, 0.0f, 1.0f) : 0.0f;
  vc->fuel.amount = share * vc->fuel.capacity;
  initialTransmissionType = vc->transmission.transmissionType;
  vc->transmission.transmissionType = TransmissionType::Manual;
  if (MainGameManager* mgm = MainGameManager::obj) {
    mgm->spawnedCar = car;
    SetInteractable(mgm->carSettingsButton, false);
  }
  SetActiveVehicleForInput(vc);
  if (TrafficComponent::obj) RetargetTraffic(car->transform(), 0);
}

void SpawnCar::SetActiveVehicleForInput(VehicleController* target) {
  VehicleChanger* changer = Changer();
  if (!changer) return;
  changer->vehicles.clear();
  // Reset together with the list, since the target becomes its sole entry.
  changer->currentIndex = 0;
  if (!target) return;
  changer->vehicles.emplace_back(target);
  changer->ChangeVehicle(target);
}

// A test drive evacuates its own car, and no regular spawn follows. Otherwise the spawn point is
// updated first, because SpawnCarAtPosition takes the pose from a placeholder.
void SpawnCar::EvacuateBrokenCar() {
  if (TestDriveController::IsTestDriveActive()) {
    TestDriveController::obj->EvacuateActiveTestDriveCar();
    return;
  }
  if (CheckPointManager::obj) CheckPointManager::obj->UpdateSpawnPoint();
  SpawnCarAtPosition();
}

void SpawnCar::SpawnNextCarDebug() {
  // Wraps at the end: with 5 cars, index 4 or anything above goes to 0. Without a catalogue a
  // stored index of 0 or more also becomes 0.
  const int last = ContentManager::obj ? int(ContentManager::obj->cars.size()) - 1 : 0;
  const int current = keys::SelectedCar.Get();
  keys::SelectedCar.Set(current >= last ? 0 : current + 1);
  SpawnCarAtPosition();
}

void SpawnCar::Update() {
  if (!vc) return;
  if (World::Get().activeScene().name == "Racing") {
    RaceCountDown* countDown = RaceCountDown::current;
    if (countDown && countDown->needChangeTransmission) {
      // Lowered on use, so the gearbox is handed back once and later race frames leave it alone.
      countDown->needChangeTransmission = false;
      vc->transmission.transmissionType = initialTransmissionType;
    }
    return;
  }
  // Written on every frame outside the service and the garage, so a mode set directly on the
  // transmission lasts only until the next Update. A lasting change has to go into
  // initialTransmissionType.
  if (!inCarService && !inGarage) vc->transmission.transmissionType = initialTransmissionType;
}

// ---------------------------------------------------------------- SaveCarState

void SaveCarState::SavePose(const Vector3& position, const Vector3& euler, float lift) {
  keys::SavedCarPositionX.Set(position.x);
  // Only the height takes the lift: 2.0 with a lift of 0.5 is stored as 2.5.
  keys::SavedCarPositionY.Set(position.y + lift);
  keys::SavedCarPositionZ.Set(position.z);
  keys::SavedCarRotationX.Set(euler.x);
  keys::SavedCarRotationY.Set(euler.y);
  keys::SavedCarRotationZ.Set(euler.z);
}

void SaveCarState::SavePose(const Transform* pose, float lift) {
  if (pose) SavePose(pose->position(), pose->eulerAngles(), lift);
}

void SaveCarState::Save(const Vector3& position, const Vector3& euler, float lift, float fuel, bool inGarage) {
  SavePose(position, euler, lift);
  keys::FuelLevel.Set(fuel);
  keys::InGarage.Set(inGarage ? 1 : 0);
  // Without a day clock the stored time of day stays as it was.
  if (GameTime::obj) keys::GameTimeOfDay.Set(GameTime::obj->_timeOfDay);
}

void SaveCarState::Save(const Transform* pose, float lift, float fuel, bool inGarage) {
  // A null pose skips the whole save, so fuel and garage keys keep their values along with the
  // pose.
  if (pose) Save(pose->position(), pose->eulerAngles(), lift, fuel, inGarage);
}

}  // namespace offroad
