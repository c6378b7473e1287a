// The mission garages: the swap behind a closed door with a full tank, the
// story steps completed by driving out, and the garage camera volume.
#include <gtest/gtest.h>

#include <set>

#include "../player_car/player_car_fixture.h"
#include "missions/mission_destination.h"
#include "missions/mission_garage_camera_trigger.h"
#include "missions/mission_garage_door_police.h"
#include "missions/mission_garage_entry_point.h"
#include "missions/mission_start_point.h"
#include "missions/missions_controller.h"
#include "ownership/test_drive_controller.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/testing/make_component.h"
#include "player_car/camera_changer.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
namespace {

using testing::json;
using testing::SceneSpec;
using testing::SpawnWorld;

// An id the scene's table gives to employer Vinnie; GarageScene and the tests share it so the row
// and the expectations stay in step.
constexpr int kVinnieMission = 42;

// A door that shuts in `closeSeconds`, or never when it is 0.
json Door(float closeSeconds) {
  // The Animator, the door component and the collider sit on one object, so "@23" refers back to
  // the door itself. Each trigger leads from any state into a moving state, which gives way to its
  // idle state once it has played to the end.
  json door = json::parse(R"({"id": 23, "name": "Door", "components": [{"type": "Animator",
    "parameters": [{"name": "OpenDoor", "type": "Trigger"}, {"name": "CloseDoor", "type": "Trigger"}],
    "states": [{"name": "IdleOpenedDoor"}, {"name": "IdleClosedDoor"}, {"name": "Open", "length": 1.0}, {"name": "Close", "length": 1.0}],
    "transitions": [{"from": "AnyState", "to": "Open", "conditions": [{"parameter": "OpenDoor", "mode": "If"}]},
                    {"from": "Open", "to": "IdleOpenedDoor", "hasExitTime": true, "exitTime": 1.0},
                    {"from": "AnyState", "to": "Close", "conditions": [{"parameter": "CloseDoor", "mode": "If"}]},
                    {"from": "Close", "to": "IdleClosedDoor", "hasExitTime": true, "exitTime": 1.0}]},
    {"type": "MissionGarageDoorPolice", "garageDoorAnimator": "@23", "doorCollider": "@23"},
    {"type": "BoxCollider", "size": [6, 4, 0.3]}]})");
  // The edits below go by position: state 3 is "Close" and transition 3 is "Close" to
  // "IdleClosedDoor". Inserting or reordering entries in the JSON above means changing these
  // indexes too.
  auto& anim = door["components"][0];
  if (closeSeconds > 0) anim["states"][3]["length"] = closeSeconds;
  else anim["transitions"].erase(3);  // stuck half-way
  return door;
}

// Builds the whole scene: a mission table, the garage's entry, its door and its camera volume.
// `store` lets a test add saved values of its own before the world is loaded.
SceneSpec GarageScene(float closeSeconds, std::function<void()> store = {}) {
  SceneSpec spec;
  json table = json::array();
  // 70 rows, so that the story ids up to 69 exist: 42 is Vinnie, 64 to 69 are Police and the rest
  // Office.
  for (int i = 0; i < 70; ++i) table.push_back({{"employer", i == kVinnieMission ? "Vinnie" : i >= 64 ? "Police" : "Office"}});
  spec.missionTable = table;
  // Captures `store` by value because the hook is called after this function has returned. The
  // test's values are set last and can override the two defaults.
  spec.store = [store] {
    keys::TutorialPassed.Set();
    keys::SelectedCar.Set(0);
    if (store) store();
  };
  spec.extra = json::array();
  // The garage stands at (50, 0, 50). Its spawn point is 4 ahead and its save point 8 behind,
  // giving world z of 54 and 42, the numbers the swap test expects. The start point and its
  // collider begin disabled and the two marker children inactive, so a test can see them switched
  // on when the car leaves.
  spec.extra.push_back(json::parse(R"({"id": 20, "name": "GarageEntry", "transform": {"position": [50, 0, 50]},
    "components": [{"type": "MissionGarageEntryPoint", "pointToSpawnCar": "@21", "pointToSaveCar": "@22",
                    "missionGarageDoorAnimator": "@23", "missionCarId": 0},
                   {"type": "MissionStartPoint", "enabled": false},
                   {"type": "BoxCollider", "isTrigger": true, "enabled": false, "size": [8, 6, 8]}],
    "children": [{"id": 21, "name": "PointToSpawnCar", "transform": {"position": [0, 0.75, 4], "rotation": [0, 90, 0]}},
                 {"id": 22, "name": "PointToSaveCar", "transform": {"position": [0, 0, -8], "rotation": [0, 180, 0]}},
                 {"id": 27, "name": "MapIndicator", "active": false},
                 {"id": 28, "name": "TutorialPanel6Trigger", "active": false}]})"));
  spec.extra.push_back(Door(closeSeconds));
  // The volume has no collider of its own; the tests call its OnTrigger methods directly. Its
  // Marker child is there for the agent tutorial, which hides it.
  spec.extra.push_back(json::parse(R"({"id": 24, "name": "GarageVolume", "components": [
    {"type": "MissionGarageCameraTrigger", "missionGarageEntryPoint": "@20", "garageCamera": "@25"}],
    "children": [{"id": 25, "name": "GarageCamera", "active": false}, {"id": 26, "name": "Marker"}]})"));
  return spec;
}

// A loaded garage scene with raw pointers to its parts. They belong to the world `w` and are valid
// only while it lives, and they are null if the scene did not load, so tests assert before using
// them.
struct Garage {
  explicit Garage(float closeSeconds = 1.0f, std::function<void()> store = {}) : w(GarageScene(closeSeconds, store)) {
    entry = eng::FindObjectOfType<MissionGarageEntryPoint>(true);
    trigger = MissionGarageCameraTrigger::obj.get();
    door = MissionGarageDoorPolice::obj ? MissionGarageDoorPolice::obj->garageDoorAnimator.get() : nullptr;
    mc = MissionsController::obj.get();
  }
  // Steps whole frames until the game clock has moved on by `seconds`, so it can overshoot by up
  // to one frame. The waiting times in the tests leave room for that.
  void Run(double seconds) {
    const double end = eng::Time::time + seconds;
    while (eng::Time::time < end) w.Frames(1);
  }
  bool DoorIs(const char* s) const { return door->GetCurrentAnimatorStateInfo(0).IsName(s); }
  // Puts a mission straight into the active list without accepting it, so no start points are
  // refreshed. A negative progress leaves the checkpoint key unset, which is not the same as
  // progress 0.
  void Activate(int id, int progress) {
    mc->activeMissionsIds.push_back(id);
    if (progress >= 0) keys::LastCheckPointOnMission.Set(id, progress);
  }
  SpawnWorld w;
  MissionGarageEntryPoint* entry = nullptr;
  MissionGarageCameraTrigger* trigger = nullptr;
  eng::Animator* door = nullptr;
  MissionsController* mc = nullptr;
};

// Follows one car through the whole swap: closing saves the player's own state and holds the car,
// the check behind the shut door replaces it, and the door opens again. It then closes once more
// to get the player's car back.
TEST(MissionGarage, TheSwapWaitsBehindTheClosedDoorAndGivesAFullTank) {
  // The door shuts after 1.2 s: the 0.5 s checks at 0.5 and 1.0 find it moving,
  // the one at 1.5 swaps.
  Garage g(1.2f, [] { keys::FuelLevel.Set(4); });
  ASSERT_TRUE(g.w.loaded);
  ASSERT_TRUE(g.entry && g.trigger && g.door && g.mc);
  SpawnCar* sc = SpawnCar::obj.get();
  sc->SpawnCarAtPosition();
  g.w.Frames(2);
  eng::GameObject* own = sc->createdCar.get();
  ASSERT_TRUE(own);
  sc->vc->fuel.amount = 4;
  // Car 1 instead of the scene's 0, so the stored id can only come from this garage.
  g.entry->missionCarId = 1;
  g.entry->CloseGarage(true);
  EXPECT_EQ(keys::MissionCar.Get(), 1);
  EXPECT_EQ(keys::MissionCarId.Get(), 1);
  // The car is held while the door moves: handbrake fully on and the gearbox taken out of
  // automatic.
  EXPECT_FLOAT_EQ(sc->vc->input.Handbrake(), 1);
  EXPECT_EQ(sc->vc->transmission.transmissionType, TransmissionType::Manual);
  // The resume pose is the garage's save point, the fuel the car's own.
  EXPECT_FLOAT_EQ(keys::SavedCarPositionZ.Get(), 42);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionY.Get(), 0);
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 4);
  EXPECT_EQ(keys::InGarage.Get(), 0);
  const eng::Vector3 place = CheckPointManager::obj->spawnPlaceholder[0]->transform()->position();
  // The checkpoint manager's placeholder is moved to the spawn point, 50 + 4, at once, before
  // there is a new car to put there.
  EXPECT_NEAR(place.z, 54, 1e-3);
  // By 1.25 s the door has just shut, but the next check is due only at 1.5 s, so the old car must
  // still be there. The further 0.4 s takes the clock to 1.65 s, past that check.
  g.Run(1.25);
  EXPECT_EQ(sc->createdCar.get(), own) << "swapped before the door was shut";
  EXPECT_FALSE(g.entry->garageOpened);
  g.Run(0.4);
  ASSERT_NE(sc->createdCar.get(), own);
  const Cars* patrol = ContentManager::obj->MissionCarAt(1);
  ASSERT_TRUE(patrol);
  // Compares only the part after the last slash of the resource path, and looks for it inside the
  // object's name instead of asking for equality. Without a slash, npos + 1 wraps to 0 and the
  // whole name is used.
  EXPECT_NE(sc->createdCar->name.find(patrol->resourceNameCar.substr(patrol->resourceNameCar.rfind('/') + 1)), std::string::npos);
  EXPECT_NEAR(sc->createdCar->transform()->position().z, 54, 0.5);
  // Makes the next check meaningful: a tank of exactly 4 would be full with the old car's fuel.
  EXPECT_GT(sc->vc->fuel.capacity, 4);
  EXPECT_NEAR(sc->vc->fuel.amount, sc->vc->fuel.capacity, 0.01f);  // less what idling burnt since
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), sc->vc->fuel.capacity);
  EXPECT_TRUE(g.entry->garageOpened);
  EXPECT_TRUE(g.entry->needToCloseGarage);
  // The swap started the door's opening, which takes 1.0 s.
  g.Run(1.1);
  EXPECT_TRUE(g.DoorIs("IdleOpenedDoor"));

  // Back to the player's own car.
  g.entry->CloseGarage(false);
  EXPECT_EQ(keys::MissionCar.Get(), 0);
  // Long enough for the door to shut in 1.2 s and for the check at 1.5 s to swap again.
  g.Run(1.6);
  EXPECT_EQ(sc->createdCar->name.find("Patrol"), std::string::npos);
}

// With 0 the door stays in "Close" and never reaches its closed state. Four seconds cover eight of
// the half-second checks, none of which may replace the car or open the garage.
TEST(MissionGarage, ADoorThatNeverShutsNeverSwapsTheCar) {
  Garage g(0);
  ASSERT_TRUE(g.w.loaded);
  SpawnCar* sc = SpawnCar::obj.get();
  sc->SpawnCarAtPosition();
  g.w.Frames(2);
  eng::GameObject* own = sc->createdCar.get();
  g.entry->CloseGarage(true);
  g.Run(4);
  EXPECT_EQ(sc->createdCar.get(), own);
  EXPECT_FALSE(g.entry->garageOpened);
}

TEST(MissionGarage, AGarageOnAPointHiddenAfterAnEarlierStepStillSwapsTheCar) {
  // The point a garage sits on is put away once a car has left it; a later
  // story step closing that garage again must still get its car.
  Garage g;
  ASSERT_TRUE(g.w.loaded);
  SpawnCar* sc = SpawnCar::obj.get();
  sc->SpawnCarAtPosition();
  g.w.Frames(2);
  eng::GameObject* own = sc->createdCar.get();
  // From here the entry's own object is inactive, so the wait for the door and the swap must not
  // depend on that object being updated.
  g.entry->gameObject()->SetActive(false);
  g.entry->CloseGarage(true);
  g.Run(2.1);
  EXPECT_NE(sc->createdCar.get(), own);
  EXPECT_TRUE(g.entry->garageOpened);
  // The request is used up by the swap, so a later opening does not spawn another car.
  EXPECT_FALSE(g.entry->needToSpawnCar);
}

// Missions 64, 65 and 68 are completed at progress 2 wherever they stand in the active list. The
// Vinnie mission needs only some stored progress, but must be first in the list at that moment.
// The last row shows the order: 64 is completed and leaves, which moves Vinnie from second to
// first, and it is then completed in the same call.
TEST(MissionGarage, DrivingOutCompletesTheStoryStepsWithProgressTwoThenAFirstVinnieMission) {
  struct Row {
    const char* what;
    std::vector<std::pair<int, int>> active;  // id, stored progress (-1: none)
    std::set<int> completed;
  } rows[] = {
      {"the police story at progress 2", {{64, 2}}, {64}},
      {"the police story before its second checkpoint", {{64, 1}}, {}},
      {"two garage steps at progress 2", {{68, 2}, {65, 2}}, {65, 68}},
      {"66 is not a garage step", {{66, 2}}, {}},
      {"a first Vinnie mission with any progress", {{kVinnieMission, 0}}, {kVinnieMission}},
      {"a first Vinnie mission without progress", {{kVinnieMission, -1}}, {}},
      {"Vinnie behind another mission", {{3, 0}, {kVinnieMission, 0}}, {}},
      {"the story step first, then Vinnie becomes first", {{64, 2}, {kVinnieMission, 1}}, {64, kVinnieMission}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Garage g;
    ASSERT_TRUE(g.w.loaded);
    for (auto [id, progress] : r.active) g.Activate(id, progress);
    // The argument true means a car is about to drive out; only then are story steps completed.
    g.entry->OpenGarage(true);
    for (auto [id, progress] : r.active) {
      // Completion has two sides, and both are checked: the mission is no longer available and it
      // has left the active list. Missions not named in `completed` must keep both.
      EXPECT_EQ(!g.mc->missions[size_t(id)].available, r.completed.count(id) == 1) << id;
      EXPECT_EQ(g.mc->IsMissionActive(id), r.completed.count(id) == 0) << id;
    }
    // Holds in every row, including those that complete nothing: the door has to shut behind the
    // car either way.
    EXPECT_TRUE(g.entry->needToCloseGarage);
  }
}

// Mission 64 at progress 2 is the state that driving out completes, so only the false argument can
// be what keeps it active here. It also leaves needToCloseGarage clear, because the car has yet to
// come in.
TEST(MissionGarage, OpeningForEntryCompletesNothing) {
  Garage g;
  ASSERT_TRUE(g.w.loaded);
  g.Activate(64, 2);
  g.entry->OpenGarage(false);
  EXPECT_TRUE(g.entry->garageOpened);
  EXPECT_FALSE(g.entry->needToCloseGarage);
  EXPECT_TRUE(g.mc->IsMissionActive(64));
}

// Adds a spawned player car and a separate body tagged "Vehicle", whose collider the tests hand to
// the trigger methods. That makes entering, staying and leaving explicit calls, with no need to
// drive the car through the volume.
struct Volume : Garage {
  Volume() {
    sc = SpawnCar::obj.get();
    sc->SpawnCarAtPosition();
    w.Frames(2);
    carBody = eng::GameObject::Create("CarBody");
    carBody->tag = "Vehicle";
    collider = carBody->AddComponent<eng::BoxCollider>();
    camera = trigger->garageCamera.get();
  }
  SpawnCar* sc = nullptr;
  eng::GameObject* carBody = nullptr;
  eng::BoxCollider* collider = nullptr;
  eng::GameObject* camera = nullptr;
};

// Runs one visit from start to finish: contact with the closed garage, entering it once opened,
// being found inside, and leaving. Later steps rely on the state left by earlier ones.
TEST(MissionGarageCamera, InsideTheOpenedGarageTheGarageCameraTakesOverAndLeavingHandsBack) {
  Volume v;
  ASSERT_TRUE(v.w.loaded);
  ASSERT_TRUE(v.trigger->cameraChanger || v.sc->createdCar->GetComponentInChildren<CameraChanger>(true));
  // Switched on first, so that the trigger turning them off can be seen, and so can its leaving
  // them alone while the garage is closed.
  v.sc->vc->input.lowBeamLights = true;
  // Closed garage: nothing happens.
  v.trigger->OnTriggerEnter(v.collider);
  v.trigger->OnTriggerStay(v.collider);
  v.w.Frames(1);
  EXPECT_FALSE(v.camera->activeSelf());
  EXPECT_FALSE(v.trigger->carInGarage);
  EXPECT_TRUE(v.sc->vc->input.lowBeamLights);

  v.entry->OpenGarage(false);
  v.trigger->OnTriggerEnter(v.collider);
  EXPECT_TRUE(v.trigger->dontNeedLights);
  EXPECT_FALSE(v.sc->vc->input.lowBeamLights);
  // A car already standing inside when the garage opens is found while it stays.
  v.trigger->enteredCollider = nullptr;
  v.trigger->OnTriggerStay(v.collider);
  EXPECT_TRUE(v.trigger->carInGarage);
  EXPECT_EQ(v.trigger->enteredCollider.get(), v.collider);
  ASSERT_TRUE(v.trigger->cameraChanger);
  // Puts the car's camera changer on its first camera before the frame in which the garage camera
  // is expected to take over.
  v.trigger->cameraChanger->currentCamera = 0;
  v.w.Frames(1);
  EXPECT_TRUE(v.camera->activeSelf());

  // Leaving after the swap: the door shuts and the point is a mission point again.
  v.entry->needToCloseGarage = true;
  v.trigger->OnTriggerExit(v.collider);
  EXPECT_FALSE(v.camera->activeSelf());
  EXPECT_FALSE(v.trigger->carInGarage);
  EXPECT_FALSE(v.trigger->dontNeedLights);
  EXPECT_FALSE(v.entry->garageOpened);
  EXPECT_FALSE(v.entry->needToCloseGarage);
  eng::GameObject* point = v.entry->gameObject();
  // The point itself is put away while its start point, collider and marker children are switched
  // on. activeSelf ignores the parent, so they read as active now and are ready when the mission
  // engine shows the point again.
  EXPECT_FALSE(point->activeSelf());
  EXPECT_TRUE(point->GetComponent<MissionStartPoint>()->enabled());
  EXPECT_TRUE(point->GetComponent<eng::BoxCollider>()->enabled());
  EXPECT_TRUE(point->transform()->Find("MapIndicator")->gameObject()->activeSelf());
  EXPECT_TRUE(point->transform()->Find("TutorialPanel6Trigger")->gameObject()->activeSelf());
  v.w.Frames(1);
  // One frame into the closing animation the door is normally still moving; a door already shut is
  // accepted too.
  EXPECT_TRUE(v.DoorIs("Close") || v.DoorIs("IdleClosedDoor"));
}

// Completing and tidying up are separate steps. OpenGarage(true) completes mission 64 and keeps
// its destination in drivenOutDestinations; OnTriggerExit then hides everything in that list and
// empties it.
TEST(MissionGarageCamera, LeavingPutsAwayTheDestinationsOfTheStepsCompletedInside) {
  Volume v;
  ASSERT_TRUE(v.w.loaded);
  eng::GameObject* dest = eng::GameObject::Create("StoryDestination");
  auto* d = dest->AddComponent<MissionDestination>();
  // Starts disabled so that the check at the end shows the exit switching the component back on,
  // while its object is hidden.
  d->SetEnabled(false);
  v.mc->missions[64].destinationPoint = dest;
  v.Activate(64, 2);
  v.entry->OpenGarage(true);
  EXPECT_FALSE(v.mc->missions[64].available);
  EXPECT_TRUE(dest->activeSelf()) << "put away only once the car has left";
  v.trigger->OnTriggerExit(v.collider);
  EXPECT_FALSE(dest->activeSelf());
  EXPECT_TRUE(d->enabled());
  EXPECT_TRUE(v.entry->drivenOutDestinations.empty());
}

// The static `obj` names the volume in use and changes over time, whereas an entry's Trigger()
// always leads to its own volume. Both are checked with a second garage built beside the scene's.
TEST(MissionGarageCamera, EachGarageHasItsVolumeAndTheStoryPicksTheOneInUse) {
  Volume v;
  ASSERT_TRUE(v.w.loaded);
  eng::GameObject* other = eng::GameObject::Create("OtherGarage");
  auto* otherEntry = other->AddComponent<MissionGarageEntryPoint>();
  eng::GameObject* otherVolume = eng::GameObject::Create("OtherVolume");
  auto* otherTrigger = otherVolume->AddComponent<MissionGarageCameraTrigger>();
  // Linked only after the component was added, so a garage has to find its volume through this
  // reference at the time of asking.
  otherTrigger->missionGarageEntryPoint = otherEntry;
  EXPECT_EQ(MissionGarageCameraTrigger::obj.get(), otherTrigger) << "the last one enabled";
  EXPECT_EQ(otherEntry->Trigger(), otherTrigger);
  EXPECT_EQ(v.entry->Trigger(), v.trigger) << "a garage reaches its own volume whichever is in use";
  MissionGarageCameraTrigger::UseGarage(v.entry);
  EXPECT_EQ(MissionGarageCameraTrigger::obj.get(), v.trigger);
  // The engine: the police story's start point holds the police garage while
  // that mission is open; then the first haul's checkpoint 0 holds Vinnie's.
  v.mc->missions[64].startPoint = other;
  // Both candidates are in place from here on. While 64 is available it wins; once it is not, the
  // refresh moves on to checkpoint 0 of mission 65, which is the scene's garage.
  v.mc->missions[65].checkPoints = {v.entry->gameObject()};
  v.mc->UpdateAllStartPoints();
  EXPECT_EQ(MissionGarageCameraTrigger::obj.get(), otherTrigger);
  v.mc->missions[64].available = false;
  v.mc->UpdateAllStartPoints();
  EXPECT_EQ(MissionGarageCameraTrigger::obj.get(), v.trigger);
}

// The garage was never opened here. The flags are set by hand to values that leaving an opened
// garage would clear, so finding carInGarage and needToCloseGarage untouched shows that the rest
// of the exit was skipped.
TEST(MissionGarageCamera, LeavingAClosedGarageOnlyClearsTheLightsFlag) {
  Volume v;
  ASSERT_TRUE(v.w.loaded);
  v.trigger->dontNeedLights = true;
  v.trigger->carInGarage = true;
  v.entry->needToCloseGarage = true;
  v.trigger->OnTriggerExit(v.collider);
  EXPECT_FALSE(v.trigger->dontNeedLights);
  EXPECT_TRUE(v.trigger->carInGarage);
  EXPECT_TRUE(v.entry->needToCloseGarage);
  EXPECT_TRUE(v.entry->gameObject()->activeSelf());
}

// Each way for the camera to come on is tried with the garage open: entering, staying, and a
// collider that was already recorded.
TEST(MissionGarageCamera, DuringATestDriveTheGarageCameraNeverTurnsOn) {
  Volume v;
  ASSERT_TRUE(v.w.loaded);
  eng::testing::Make<TestDriveController>("TestDrive", [](TestDriveController& t) { t.IsActive = true; });
  v.entry->OpenGarage(false);
  // Turned on beforehand, so that entering has to switch it off and not merely leave it off.
  v.camera->SetActive(true);
  v.trigger->OnTriggerEnter(v.collider);
  EXPECT_FALSE(v.camera->activeSelf());
  v.trigger->OnTriggerStay(v.collider);
  EXPECT_FALSE(v.trigger->carInGarage);
  // Recorded by hand, since staying does not do so during a test drive. The following frames have
  // to drop it again without turning the camera on.
  v.trigger->enteredCollider = v.collider;
  v.w.Frames(3);
  EXPECT_FALSE(v.camera->activeSelf());
  EXPECT_FALSE(v.trigger->enteredCollider);
}

// The tutorial needs mission 64 both active and at progress 2; each of the other rows breaks one
// condition. The garage stays closed throughout, so showing it does not depend on the door.
TEST(MissionGarageCamera, TheAgentTutorialShowsOnceOnThePoliceStorysSecondStep) {
  struct Row {
    const char* what;
    bool active;
    int progress;
    bool shown;
  } rows[] = {{"active at progress 2", true, 2, true}, {"active at progress 1", true, 1, false}, {"not active", false, 2, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Volume v;
    ASSERT_TRUE(v.w.loaded);
    eng::GameObject* tutorial = eng::GameObject::Create("AgentTutorial");
    tutorial->SetActive(false);
    MainGameManager* mgr = eng::testing::Make<MainGameManager>("MainGameManager");
    mgr->agentTutorial = tutorial;
    if (r.active) v.mc->activeMissionsIds.push_back(64);
    // Written in the inactive row too, so that row has the right progress and fails only for want
    // of an active mission.
    keys::LastCheckPointOnMission.Set(64, r.progress);
    v.trigger->OnTriggerEnter(v.collider);
    EXPECT_EQ(tutorial->activeSelf(), r.shown);
    EXPECT_EQ(v.trigger->tutorialWasShown, r.shown);
    // The volume's marker gives way to the tutorial and stays visible when the tutorial is not
    // shown.
    EXPECT_EQ(v.trigger->transform()->Find("Marker")->gameObject()->activeSelf(), !r.shown);
    // Once per trigger: a tutorial closed by the player stays closed.
    tutorial->SetActive(false);
    // The conditions still hold on this second entry; tutorialWasShown is what keeps the tutorial
    // closed.
    v.trigger->OnTriggerEnter(v.collider);
    EXPECT_FALSE(tutorial->activeSelf());
  }
}

// Calls the two event methods directly, without playing an animation. The collider starts enabled,
// so it is switched off first and each call makes a visible change.
TEST(MissionGarageDoor, AnimationEventsSwitchTheDoorCollider) {
  Garage g;
  ASSERT_TRUE(g.w.loaded);
  auto* door = MissionGarageDoorPolice::obj.get();
  ASSERT_TRUE(door && door->doorCollider);
  door->DeactivateCollider();
  EXPECT_FALSE(door->doorCollider->enabled());
  door->ActivateCollider();
  EXPECT_TRUE(door->doorCollider->enabled());
}

}  // namespace
}  // namespace offroad
