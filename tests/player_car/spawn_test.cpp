/*
 * Checks how a saved game becomes a car in the world: which car is spawned, where, with how much
 * fuel, and with what cargo and passengers. Most tests put a lambda that writes the store into a
 * SceneSpec, build a SpawnWorld from it, set any mission or venue state, and only then call
 * SpawnCar::obj. The result is read from its createdCar and vc, and from the store itself, which a
 * spawn may correct. Some effects show at once and others only after frames have run, so where a
 * check stands relative to Frames matters. The save format and the checkpoint gates are tested in
 * a plain world.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "missions/box_controller.h"
#include "missions/boxes_controller.h"
#include "missions/missions_controller.h"
#include "ownership/fuel_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "player_car/spawn_car.h"
#include "player_car/check_point_manager.h"
#include "player_car_fixture.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"
#include "world/game_time.h"
#include "platform/physics/install.h"

namespace offroad {
namespace {
using namespace testing;
using eng::GameObject;
using eng::Vector3;

// Cars already marked for destruction are left out, so a replaced car that is still waiting to go
// does not count.
int CarsInWorld() {
  int n = 0;
  for (VehicleController* v : eng::FindObjectsOfType<VehicleController>(true)) n += !v->gameObject()->IsDestroying();
  return n;
}

// The common starting store: tutorial done, first car selected. Callers that want another car set
// SelectedCar after this call, since it would overwrite their choice.
void Progressed() {
  keys::TutorialPassed.Set();
  keys::SelectedCar.Set(0);
}

TEST(SaveCarState, WritesTheNineKeysAndThePoseOnlyFormWritesSix) {
  eng::testing::ScopedWorld w{eng::InstallPhysics};
  GameObject* clock = GameObject::Create("DayClock");
  // Save takes no time argument, so the value checked below can only come from this component in
  // the world.
  clock->AddComponent<GameTime>()->_timeOfDay = 61200;
  struct Row {
    const char* caller;
    float lift, fuel;
    bool garage;
  } rows[] = {{"garage: anchor pose, no lift, full tank", 0, 70, true},
              {"mission checkpoint: car pose lifted, current fuel", 1, 23.5f, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.caller);
    // Each row starts from an empty store, so a key that Save failed to write cannot pass on the
    // previous row's value.
    eng::PlayerPrefs::DeleteAll();
    SaveCarState::Save(Vector3(3, 4, 5), Vector3(0, 90, 0), r.lift, r.fuel, r.garage);
    EXPECT_FLOAT_EQ(keys::SavedCarPositionX.Get(), 3);
    // The lift is added to the height alone: 4 with a lift of 1 is saved as 5.
    EXPECT_FLOAT_EQ(keys::SavedCarPositionY.Get(), 4 + r.lift);
    EXPECT_FLOAT_EQ(keys::SavedCarPositionZ.Get(), 5);
    EXPECT_FLOAT_EQ(keys::SavedCarRotationY.Get(), 90);
    EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), r.fuel);
    EXPECT_EQ(keys::InGarage.Get(), r.garage ? 1 : 0);
    EXPECT_FLOAT_EQ(keys::GameTimeOfDay.Get(), 61200);
  }
  // Without clearing again, the fuel and garage keys from the last row would still exist and the
  // checks for their absence would fail.
  eng::PlayerPrefs::DeleteAll();
  SaveCarState::SavePose(Vector3(1, 2, 3), Vector3(0, 0, 0), 1);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionY.Get(), 3);
  EXPECT_FALSE(keys::FuelLevel.Exists());
  EXPECT_FALSE(keys::InGarage.Exists());
  EXPECT_FALSE(eng::PlayerPrefs::HasKey("GameTime"));
}

// The placeholder a resumed game spawns at: the saved pose, or the shop
// anchor for a new player and for a pose that is not a number.
TEST(CheckPointManager, SpawnPointFromTheSavedPoseOrTheShopAnchor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    bool saved;
    float x, y, ry;
    // The last two rows hold ordinary finite numbers, so testing for NaN and infinity is not
    // enough; the position must also be checked against the bounds of the world.
    Vector3 expect;
  } rows[] = {{"saved pose", true, 12, 2, 45, {12, 2, -7}},
              {"no saved pose: beside the shop", false, 0, 2, 0, {30, 0.75f, 40}},
              {"non-finite position: beside the shop", true, nan, 2, 0, {30, 0.75f, 40}},
              {"non-finite rotation: beside the shop", true, 12, 2, inf, {30, 0.75f, 40}},
              {"far outside the world: beside the shop", true, 1e6f, 2, 0, {30, 0.75f, 40}},
              {"deep under the world: beside the shop", true, 12, -3322, 0, {30, 0.75f, 40}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SceneSpec spec;
    spec.store = [&] {
      Progressed();
      // The lift is 0, so the saved height should come back unchanged.
      if (r.saved) SaveCarState::Save(Vector3(r.x, r.y, -7), Vector3(0, r.ry, 0), 0, 30, false);
    };
    SpawnWorld w(spec);
    ASSERT_TRUE(w.loaded);
    SpawnCar::obj->SpawnCarAtPosition();
    ASSERT_TRUE(SpawnCar::obj->createdCar);
    // The position is read before any frame runs, so gravity has not yet moved the car off its
    // spawn point.
    const Vector3 p = SpawnCar::obj->createdCar->transform()->position();
    EXPECT_NEAR(p.x, r.expect.x, 1e-3);
    EXPECT_NEAR(p.y, r.expect.y, 1e-3);
    EXPECT_NEAR(p.z, r.expect.z, 1e-3);
    EXPECT_TRUE(std::isfinite(SpawnCar::obj->createdCar->transform()->eulerAngles().y));
  }
}

TEST(SpawnCar, FuelAtSpawnFollowsTheTutorialOrTheStoreClampedToTheTank) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* what;
    bool refuelTutorial;
    bool stored;
    float fuel;
    float expectShare;  // of the tank
  } rows[] = {{"refuel tutorial: half a tank whatever is stored", true, true, 3, 0.5f},
              {"missing: empty", false, false, 0, 0},
              {"stored amount", false, true, 9, -1},
              {"above the tank: full", false, true, 1e9f, 1},
              {"negative: empty", false, true, -20, 0},
              {"NaN: empty", false, true, nan, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SceneSpec spec;
    spec.store = [&] {
      Progressed();
      // With no stored amount the key is not written at all, which is a different case from a
      // stored zero.
      if (r.stored) keys::FuelLevel.Set(r.fuel);
    };
    SpawnWorld w(spec);
    ASSERT_TRUE(w.loaded);
    // The mission has to be active before the spawn, because the fuel is decided during it.
    if (r.refuelTutorial) MissionsController::obj->activeMissionsIds.push_back(1);
    SpawnCar::obj->SpawnCarAtPosition();
    VehicleController* vc = SpawnCar::obj->vc;
    ASSERT_TRUE(vc);
    // A share of -1 marks the row that expects the stored amount itself, so 9 stays 9. The other
    // rows scale the capacity, which differs between cars: 0.5 is half a tank, and 1 is the cap
    // for a stored 1e9.
    const float expect = r.expectShare < 0 ? r.fuel : r.expectShare * vc->fuel.capacity;
    EXPECT_FLOAT_EQ(vc->fuel.amount, expect);
    // An empty tank alone does not set this flag; only the refuel tutorial does.
    EXPECT_EQ(FuelController::obj->mediumLowFuelPlayed, r.refuelTutorial);
  }
}

TEST(SpawnCar, TemporaryCarClampsItsTankShare) {
  for (auto [share, expect] : {std::pair{1.7f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}}) {
    SpawnWorld w;
    ASSERT_TRUE(w.loaded);
    // The fuel is passed as a share of the tank, not as an amount, and is held between 0 and 1:
    // 1.7 fills the tank and -0.5 leaves it empty.
    SpawnCar::obj->SpawnTemporaryCar(2, Vector3(5, 0.75f, 5), eng::Quaternion(1, 0, 0, 0), share);
    VehicleController* vc = SpawnCar::obj->vc;
    ASSERT_TRUE(vc);
    EXPECT_FLOAT_EQ(vc->fuel.amount, expect * vc->fuel.capacity);
    VehicleChanger* changer = SpawnCar::obj->GetComponent<VehicleChanger>();
    ASSERT_EQ(changer->vehicles.size(), 1u);
    EXPECT_EQ(changer->vehicles[0].get(), vc);
  }
}

// Two spawns before the replacement routine ran (a double tap on the rescue
// button) leave the newest car, and no other.
TEST(SpawnCar, TwoSpawnsInOneFrameLeaveExactlyTheNewestCar) {
  SceneSpec spec;
  spec.store = Progressed;
  SpawnWorld w(spec);
  ASSERT_TRUE(w.loaded);
  SpawnCar::obj->SpawnCarAtPosition();
  // These frames let the first spawn finish, so the next two are replacements of a settled car.
  w.Frames(3);
  // Held by reference: the car is destroyed, and a pointer to it could not
  // be asked afterwards.
  eng::Ref<GameObject> first = SpawnCar::obj->createdCar;
  // No frame runs between these two spawns, so the second car is replaced before its own
  // replacement of the first has been carried out.
  SpawnCar::obj->SpawnCarAtPosition();
  GameObject* second = SpawnCar::obj->createdCar;
  SpawnCar::obj->SpawnCarAtPosition();
  GameObject* third = SpawnCar::obj->createdCar;
  EXPECT_NE(second, third);
  w.Frames(3);
  EXPECT_EQ(CarsInWorld(), 1);
  ASSERT_TRUE(SpawnCar::obj->createdCar);
  EXPECT_EQ(SpawnCar::obj->createdCar.get(), third);
  // The reference reads as empty once its object has been destroyed.
  EXPECT_FALSE(first);
  VehicleChanger* changer = SpawnCar::obj->GetComponent<VehicleChanger>();
  // The changer's list must drop the older cars too, or it would go on holding vehicles that no
  // longer exist.
  ASSERT_EQ(changer->vehicles.size(), 1u);
  EXPECT_EQ(changer->vehicles[0]->gameObject(), third);
}

TEST(SpawnCar, NothingIsCreatedWithoutPlaceholders) {
  SceneSpec spec;
  // Without placeholders the spawn has no place to put a car; it must return without creating one
  // or leaving createdCar set.
  spec.placeholders = false;
  spec.store = [] { keys::TutorialPassed.Set(); };
  SpawnWorld w(spec);
  ASSERT_TRUE(w.loaded);
  SpawnCar::obj->SpawnCarAtPosition();
  w.Frames(2);
  EXPECT_EQ(CarsInWorld(), 0);
  EXPECT_FALSE(SpawnCar::obj->createdCar);
}

// A stored car choice no launch could drive (outside the catalogue, a car
// not bought, a mission car that does not exist), as a damaged store or a
// cloud record may carry: an owned car spawns and the store is mended.
TEST(SpawnCar, AStoredCarChoiceOutsideTheCatalogueOrNotOwnedFallsBackToAnOwnedCar) {
  struct Row {
    const char* what;
    // An owned value of -1 means no purchase is stored. The first car needs none, so those rows
    // fall back to index 0, while a stored choice of 99 with car 2 bought falls back to 2.
    int selected, missionCar, missionCarId, owned;
    int selectedAfter, missionCarAfter;
  } rows[] = {{"car index past the catalogue", 12, 0, 0, -1, 0, 0},
              {"negative car index", -1, 0, 0, -1, 0, 0},
              {"far past the catalogue, a car bought", 99, 0, 0, 2, 2, 0},
              {"a car not bought", 3, 0, 0, -1, 0, 0},
              {"a car bought", 2, 0, 0, 2, 2, 0},
              {"mission car index past the list", 0, 1, 4, -1, 0, 0},
              {"a mission car that exists", 0, 1, 0, -1, 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    SceneSpec spec;
    spec.store = [&] {
      // Progressed is not used here because each row sets its own selected car.
      keys::TutorialPassed.Set();
      keys::SelectedCar.Set(r.selected);
      keys::MissionCar.Set(r.missionCar);
      keys::MissionCarId.Set(r.missionCarId);
      if (r.owned >= 0) keys::PurchasedCar.Set(r.owned, 1);
    };
    SpawnWorld w(spec);
    ASSERT_TRUE(w.loaded);
    SpawnCar::obj->SpawnCarAtPosition();
    w.Frames(2);
    EXPECT_EQ(CarsInWorld(), 1);
    EXPECT_TRUE(SpawnCar::obj->createdCar);
    // Reading the keys back shows that the bad choice was replaced in the store, not just passed
    // over for this spawn. A mission car id of 4 clears the mission car flag, while id 0 keeps it.
    EXPECT_EQ(keys::SelectedCar.Get(), r.selectedAfter);
    EXPECT_EQ(keys::MissionCar.Get(), r.missionCarAfter);
  }
}

TEST(SpawnCar, GearboxStaysManualInTheGarageAndServiceAndComesBackElsewhere) {
  struct Row {
    const char* venue;
    bool garage, service, shop;
    bool manual;
  } rows[] = {{"open world", false, false, false, false},
              {"shop", false, false, true, false},
              {"home garage", true, false, false, true},
              {"car service", false, true, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.venue);
    SceneSpec spec;
    spec.store = Progressed;
    SpawnWorld w(spec);
    ASSERT_TRUE(w.loaded);
    SpawnCar* s = SpawnCar::obj;
    // The venue flags are set before the spawn.
    s->inGarage = r.garage;
    s->inCarService = r.service;
    s->inShop = r.shop;
    s->SpawnCarAtPosition();
    ASSERT_TRUE(s->vc);
    // Every venue starts in manual. The car's own gearbox type returns within the next frame,
    // except in the garage and the service, so the check after Frames tells the venues apart.
    EXPECT_EQ(s->vc->transmission.transmissionType, TransmissionType::Manual);
    w.Frames(1);
    EXPECT_EQ(s->vc->transmission.transmissionType, r.manual ? TransmissionType::Manual : s->initialTransmissionType);
  }
}

TEST(SpawnCar, ActiveMissionsReloadTheirCargoAndPassengers) {
  using E = Mission::Employer;
  SceneSpec spec;
  spec.store = [] {
    Progressed();
    keys::SelectedCar.Set(11);  // four cargo slots
    // The purchase is needed because a selected car that is not owned would be swapped for another
    // one.
    keys::PurchasedCar.Set(11, 1);
    keys::LastCheckPointOnMission.Set(5, 1);
  };
  spec.missionTable = json::array();
  // Mission ids index this table, so it is filled up to id 6 before single entries are replaced.
  for (int i = 0; i < 7; ++i) spec.missionTable.push_back(json::object());
  spec.missionTable[4] = {{"employer", "Harbor"}, {"numberOfBoxes", 1}};
  // At its last checkpoint (of two): the checkpoint's boxes come on top.
  spec.missionTable[5] = {{"employer", "Farmer"}, {"numberOfBoxes", 1}, {"numberOfBoxesCheckPoint", 1},
                          {"checkPoints", {"@2", "@2"}}};
  spec.missionTable[6] = {{"employer", "Vinnie"}, {"boxToActivateName", "OfficeBox"}, {"numberOfBoxes", 3}};
  spec.missionTable[3] = {{"employer", "Citizen"}, {"hasPassenger", true}, {"passengerTemplateName", "Grandma"}};
  SpawnWorld w(spec);
  ASSERT_TRUE(w.loaded);
  // The missions become active after loading and before the spawn, which reads them to fill the
  // car.
  MissionsController::obj->activeMissionsIds = {3, 4, 5, 6};
  SpawnCar::obj->SpawnCarAtPosition();
  ASSERT_TRUE(BoxesController::obj);
  // Harbor 1, Farmer 1 + 1, Vinnie's named box once while it has no checkpoint.
  int loaded = 0;
  for (auto& slot : BoxesController::obj->boxes) loaded += slot && slot->instantiatedBox;
  // The four boxes fill the car's four slots exactly. The named box counts once although its
  // mission lists three, and the empty slots a shortfall would leave are not counted.
  EXPECT_EQ(loaded, 4);
  // The cargo is loaded in the order of the active missions, so mission 6 gets the last slot.
  EXPECT_EQ(BoxesController::obj->boxes[3]->employer, E::Vinnie);
  EXPECT_TRUE(BoxesController::obj->boxesActivated);
  // The passenger mission seats its passenger on the car's passenger seat.
  BoxesController* boxes = BoxesController::obj;
  ASSERT_TRUE(boxes->passengerSpawnPoint) << "the car template has a passenger seat";
  ASSERT_TRUE(boxes->passenger);
  EXPECT_EQ(boxes->passenger->transform()->parent(), boxes->passengerSpawnPoint.get());
  EXPECT_FALSE(boxes->secondPassenger);
}

TEST(SpawnCar, NextDebugCarWrapsToTheFirst) {
  SceneSpec spec;
  spec.store = [] {
    Progressed();
    keys::SelectedCar.Set(11);
    keys::PurchasedCar.Set(11, 1);
  };
  SpawnWorld w(spec);
  ASSERT_TRUE(w.loaded);
  SpawnCar::obj->SpawnNextCarDebug();
  // Index 11 is the last car, so the next one is 0, and the new choice is written to the store.
  EXPECT_EQ(keys::SelectedCar.Get(), 0);
  ASSERT_TRUE(SpawnCar::obj->createdCar);
  EXPECT_EQ(SpawnCar::obj->createdCar->name, "Hatchback");
}

TEST(CheckPointManager, GatesShowOneAtATimeAndStopAfterTheLast) {
  eng::testing::ScopedWorld w{eng::InstallPhysics};
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  // A new object starts active, so switching B off leaves only the first gate showing.
  b->SetActive(false);
  GameObject* m = GameObject::Create("Gates");
  auto* cpm = m->AddComponent<CheckPointManager>();
  cpm->checkPoints = {a, b};
  cpm->ActivateNextCheckpoint();
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  cpm->ActivateNextCheckpoint();
  EXPECT_FALSE(b->activeSelf());
  // After the last gate the index stands at 2, one past the end of the list, and no gate is
  // showing. The third call must leave it there and not read beyond the list.
  EXPECT_EQ(cpm->currentCheckpoint, 2);
  cpm->ActivateNextCheckpoint();
  EXPECT_EQ(cpm->currentCheckpoint, 2);
}

}  // namespace
}  // namespace offroad
