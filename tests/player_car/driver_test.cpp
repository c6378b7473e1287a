// The driver and passengers: the chosen model in the seat with its hands on
// the wheel, the cabin arms following the wheel's grips, skin tones, and the
// models every catalogue car is drawn with.
#include <gtest/gtest.h>

#include <filesystem>

#include "modelgen.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "player_car/camera_changer.h"
#include "player_car/character_hands_controller.h"
#include "player_car/character_parameters.h"
#include "player_car/hands.h"
#include "player_car/passenger_controller.h"
#include "player_car/spawn_car.h"
#include "player_car_fixture.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {
using namespace testing;
using eng::GameObject;
using eng::Transform;
using eng::Vector3;

// Searches depth by name and returns the first match, or null when the model has no such node. The
// tests dereference the result at once, so each name they pass has to exist in the model.
Transform* Bone(GameObject* model, const char* name) {
  for (Transform* t : model->GetComponentsInChildren<Transform>())
    if (t->gameObject()->name == name) return t;
  return nullptr;
}

float Dist(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

TEST(Driver, AFreshStoreSeatsTheCasualManInTheFirstSkinWithHandsOnTheWheel) {
  // No store callback is given, so only the tutorial and fuel keys are written and the avatar and
  // skin come from their defaults.
  SpawnedCar car;
  ASSERT_TRUE(car.vc);
  CharacterHandsController* d = CharacterHandsController::obj;
  ASSERT_TRUE(d);
  GameObject* driver = d->character;
  ASSERT_TRUE(driver);
  EXPECT_EQ(driver->name, "man_casual_driver");
  EXPECT_TRUE(driver->activeInHierarchy()) << "the chase camera shows the driver";
  EXPECT_FALSE(d->hands->activeSelf()) << "and not the cabin arms";
  auto* params = driver->GetComponent<CharacterParameters>();
  // The size check guards the two index reads below; the skins are separate objects, and the tone
  // is told by which one is active.
  ASSERT_TRUE(params && params->characterSkins.size() == 2);
  EXPECT_TRUE(params->characterSkins[0]->activeSelf());
  EXPECT_FALSE(params->characterSkins[1]->activeSelf());
  // Hands on the wheel's grips, feet on the pedals, through the animator's IK.
  EXPECT_LT(Dist(Bone(driver, "LeftHand")->position(), d->leftIkTargetCharacter->position()), 0.01f);
  EXPECT_LT(Dist(Bone(driver, "RightHand")->position(), d->rightIkTargetCharacter->position()), 0.01f);
  EXPECT_LT(Dist(Bone(driver, "LeftFoot")->position(), d->leftFootTargetCharacter->position()), 0.01f);
  // The stored avatar picks the model; one with no model keeps the driver.
  keys::CharacterAvatar.Set(9);
  // SpawnCharacter takes no argument, so the avatar has to be in the store before the call.
  d->SpawnCharacter();
  car.world->Frames(1);
  EXPECT_EQ(d->character->name, "woman_pilot_driver");
  // Asked for right after avatar 9, so the name expected next is the pilot's: a missing model
  // leaves the present driver seated and does not bring back the casual man.
  keys::CharacterAvatar.Set(10);
  d->SpawnCharacter();
  EXPECT_EQ(d->character->name, "woman_pilot_driver");
}

TEST(Driver, TheCabinCameraShowsTheArmsAndTheirHandsTurnWithTheWheel) {
  SpawnedCar car;
  CharacterHandsController* d = CharacterHandsController::obj;
  CameraChanger* cams = CameraChanger::obj;
  ASSERT_TRUE(d && cams);
  cams->NextCamera();  // the cabin camera
  // Frames must run before the arms are measured, because the animator puts the hands on their
  // targets as the world steps.
  car.world->Frames(2);
  ASSERT_EQ(cams->currentCamera, 1);
  GameObject* arms = d->hands;
  EXPECT_TRUE(arms->activeInHierarchy());
  EXPECT_FALSE(d->character->activeSelf());
  auto* h = arms->GetComponent<hands>();
  // The steering has to hold this very component, since that is how the wheel angle reaches
  // steerangle further down.
  ASSERT_TRUE(h && car.vc->steering.steeringHands.get() == h);
  // Kept by value before any steering, as the start point the turned hand is compared with.
  const Vector3 straight = Bone(arms, "LeftHand")->position();
  EXPECT_LT(Dist(straight, h->leftIkTarget->position()), 0.01f);
  car.vc->input.SetHorizontal(1);
  // The steering needs time to build up: 40 frames at full input must carry the wheel angle past
  // 20 degrees.
  car.world->Frames(40);
  EXPECT_GT(h->steerangle, 20) << "the steering tells the hands its wheel angle";
  // Measured against where the target is now. This alone would also pass with a wheel that never
  // moved, so the next check asks for at least 3 cm of travel from the straight pose.
  EXPECT_LT(Dist(Bone(arms, "LeftHand")->position(), h->leftIkTarget->position()), 0.01f);
  EXPECT_GT(Dist(Bone(arms, "LeftHand")->position(), straight), 0.03f) << "the grip turned with the wheel";
  cams->NextCamera();
  car.world->Frames(1);
  EXPECT_TRUE(d->character->activeSelf());
  EXPECT_FALSE(arms->activeSelf());
}

// The grips, in a rig of plain objects: the right hand's own grip at the
// origin, grip 4 a metre to the right, grip 3 up and turned.
struct GripRig {
  // Declared first because members are initialised in order: the world must exist before the wheel
  // and the arms are created in it, and it is torn down after them.
  eng::testing::ScopedWorld sw;
  GameObject* wheel = GameObject::Create("Wheel");
  hands* h = GameObject::Create("Arms")->AddComponent<hands>();
  // The pose is set after parenting, so it is relative to the wheel. The wheel itself is left
  // unmoved, which lets the tests compare world positions with these same numbers.
  Transform* Make(const char* name, const Vector3& p, const eng::Quaternion& q = eng::Quat::Identity()) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(wheel->transform(), false);
    go->transform()->SetLocalPosition(p);
    go->transform()->SetLocalRotation(q);
    return go->transform();
  }
  GripRig() {
    // This target and leftIkTarget are the ones Update moves; the numbered grips are the places
    // they are blended towards. Left grips sit at z = 5 and run to negative x, so a mixed-up hand
    // shows in the result.
    h->rightIkTarget = Make("R", Vector3(0));
    h->rightIkTarget3 = Make("R3", Vector3(0, 1, 0), eng::Quat::Euler(0, 0, 90));
    h->rightIkTarget4 = Make("R4", Vector3(1, 0, 0));
    h->rightIkTarget5 = Make("R5", Vector3(2, 0, 0));
    h->leftIkTarget = Make("L", Vector3(0, 0, 5));
    h->leftIkTarget4 = Make("L4", Vector3(-1, 0, 5));
    h->leftIkTarget3 = Make("L3", Vector3(0, 1, 5));
    h->leftIkTarget5 = Make("L5", Vector3(-2, 0, 5));
    // Has to come last: it records the poses that Update starts from, so the grips must already be
    // assigned and placed.
    h->RecordDefaultTransforms();
  }
};

TEST(Hands, GripsFollowTheWheelAngle) {
  // The rows fit a second stage that starts at 150 degrees. The sliding hand goes 0.02 of the way
  // from grip 4 to grip 5 per degree: 175 gives 0.5 and 180 gives 0.6. The crossing hand's lift
  // grows by 0.0333 cm per degree: 25 degrees give 1.008325 and 30 give 1.00999.
  struct Row {
    float s;
    Vector3 right, left;
    float rightAngle;
  } rows[] = {
      {0, {0, 0, 0}, {0, 0, 5}, 0},
      {65, {0, 0, 0}, {0, 0, 5}, 0},         // within 70 both stay
      {-125, {0.5f, 0, 0}, {0, 0, 5}, 0},    // half way to grip 4, grip 5 not begun
      {-175, {1.5f, 0, 0}, {0, 1.008325f, 5}, 0},  // at grip 4, then half way to 5; the left crosses
      {125, {0, 0, 0}, {-0.5f, 0, 5}, 0},    // the left hand, mirrored
      {180, {0, 1.00999f, 0}, {-1.6f, 0, 5}, 30},  // the right hand crosses over, lifted 1 cm
  };
  for (const Row& r : rows) {
    // A new rig and world for each row, so no row depends on the pose the one before it left.
    GripRig rig;
    rig.h->steerangle = r.s;
    // Called directly instead of stepping the world, so the angle set above is the only input.
    rig.h->Update();
    // The tolerance has to stay well under the 1 cm lift, or the crossing heights 1.008325 and
    // 1.00999 could not be told apart.
    EXPECT_LT(Dist(rig.h->rightIkTarget->position(), r.right), 1e-4f) << r.s;
    EXPECT_LT(Dist(rig.h->leftIkTarget->position(), r.left), 1e-4f) << r.s;
    EXPECT_FLOAT_EQ(rig.h->rightHandAngle, r.rightAngle) << r.s;
  }
  GripRig rig;
  // The table checks positions only, so the turn is checked here. Grip 3 is turned 90 degrees
  // about z and the right hand starts unturned, so 0.9 of the way is 81 degrees.
  rig.h->steerangle = 180;
  rig.h->Update();
  // 30 x 0.03 = 0.9 of the way to grip 3's turn.
  EXPECT_NEAR(eng::Quat::Angle(rig.h->rightIkTarget->localRotation(), eng::Quat::Euler(0, 0, 81)), 0, 0.05f);
  // Back to straight: every frame starts from the recorded grips.
  rig.h->steerangle = 0;
  // The same rig is used again on purpose: blending from the current pose would leave the hand up
  // near grip 3 instead of at the origin.
  rig.h->Update();
  EXPECT_LT(Dist(rig.h->rightIkTarget->position(), Vector3(0)), 1e-5f);
}

TEST(Driver, ASkinToneChangesTheModelAndTheArmsTogether) {
  // The callback runs before the scene loads, so the driver is spawned with tone 1 already stored.
  SpawnedCar car([] { keys::SelectedCharacterSkin.Set(1); });
  CharacterHandsController* d = CharacterHandsController::obj;
  auto* params = d->character->GetComponent<CharacterParameters>();
  EXPECT_TRUE(params->characterSkins[1]->activeSelf());
  EXPECT_FALSE(params->characterSkins[0]->activeSelf());
  // The arms are hidden under the chase camera, so they are switched on and given a frame before
  // their material is read.
  d->EnableHands();
  car.world->Frames(1);
  auto* h = d->hands->GetComponent<hands>();
  const auto skin1 = h->skinToneMaterials[1];
  eng::Renderer* hand = h->handsMesh;
  ASSERT_TRUE(hand);
  EXPECT_EQ(hand->sharedMaterials[0], skin1) << "the arms start in the stored tone";
  // Model and arms have separate setters, so whoever changes the tone has to call both.
  h->UpdateSkinToneMaterial(0);
  params->SetSkinTone(0);
  EXPECT_EQ(hand->sharedMaterials[0], h->skinToneMaterials[0]);
  // The forearms are skin too; the sleeves are not.
  auto* forearm = Bone(d->hands, "LeftLowerArm")->gameObject()->GetComponent<eng::Renderer>();
  // The upper arm carries the sleeve, so it must not have picked up the tone that was just
  // applied.
  auto* sleeve = Bone(d->hands, "LeftUpperArm")->gameObject()->GetComponent<eng::Renderer>();
  EXPECT_EQ(forearm->sharedMaterials[0], h->skinToneMaterials[0]);
  EXPECT_NE(sleeve->sharedMaterials[0], h->skinToneMaterials[0]);
  EXPECT_TRUE(params->characterSkins[0]->activeSelf());
  // A tone with no variant or material keeps what shows.
  params->SetSkinTone(5);
  // Tone 5 lies past the model's two variants and -1 lies below the first material; both requests
  // are ignored, and tone 0 stays from the calls above.
  h->UpdateSkinToneMaterial(-1);
  EXPECT_TRUE(params->characterSkins[0]->activeSelf());
  EXPECT_EQ(hand->sharedMaterials[0], h->skinToneMaterials[0]);
}

TEST(Passenger, SitsWithItsHandsAndFeetOnTheSeatsTargets) {
  SpawnedCar car;
  Transform* seat = car.vc->transform()->Find("Cargo/PassengerSeat");
  ASSERT_TRUE(seat);
  // Instantiated straight under the seat, and no targets are assigned here: a set leftIkTarget
  // below means they were found without the test's help.
  GameObject* p = eng::Instantiate(eng::Resources::Load<eng::Prefab>("MissionsCharacters/Grandma"), seat);
  ASSERT_TRUE(p);
  car.world->Frames(2);
  ASSERT_TRUE(p->GetComponent<PassengerController>()->leftIkTarget);
  // Each entry is bone, colon, target. "LeftHand:HandTargetL" has its colon at 8, so the first 8
  // characters name the bone and the rest from 9 on names the target.
  for (const char* pair : {"LeftHand:HandTargetL", "RightHand:HandTargetR", "LeftFoot:FootTargetL", "RightFoot:FootTargetR"}) {
    const std::string s = pair;
    const auto colon = s.find(':');
    Transform* target = seat->Find(s.substr(colon + 1));
    ASSERT_TRUE(target) << s;
    // The temporary string lives until the end of the full expression, so c_str() stays valid
    // while Bone searches.
    EXPECT_LT(Dist(Bone(p, s.substr(0, colon).c_str())->position(), target->position()), 0.01f) << s;
  }
}

// Every catalogue car: its template places its model, and the model has a
// wheel for each wheel controller, two doors, five lamp groups with lamps in
// each, two plates and the parts the car's components reach.
TEST(CarModels, EachCarHasTheNodesItsTemplateNames) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics);
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  // All cars share one world. A failed ASSERT ends the test at that car, while a failed EXPECT
  // goes on to the next part and car.
  for (const auto& [dir, name] : modelgen::CarTemplates()) {
    GameObject* car = eng::Instantiate(eng::Resources::Load<eng::Prefab>(dir + "/" + name));
    ASSERT_TRUE(car) << name;
    auto* vc = car->GetComponent<VehicleController>();
    ASSERT_TRUE(vc) << name;
    Transform* model = car->transform()->Find("Model");
    ASSERT_TRUE(model) << name;
    int wheels = 0, controllers = 0;
    // Counts the controllers while checking that each one's visual hangs directly under the model.
    for (auto* wc : car->GetComponentsInChildren<WheelController>(true)) {
      ++controllers;
      GameObject* visual = wc->Visual();
      ASSERT_TRUE(visual) << name;
      EXPECT_EQ(visual->transform()->parent(), model) << name << ": a wheel is its own node of the model";
      EXPECT_TRUE(visual->transform()->Find("Tyre") && visual->transform()->Find("Rim")) << name;
    }
    // Counts from the model's side, taking direct children whose names start with "Wheel_".
    // Comparing the two totals also catches a modelled wheel that no controller drives.
    for (int i = 0; i < model->childCount(); ++i)
      if (model->GetChild(i)->gameObject()->name.rfind("Wheel_", 0) == 0) ++wheels;
    EXPECT_EQ(wheels, controllers) << name;
    // A std::string, so that adding a literal part name joins text.
    const std::string body = "Body/";
    for (const char* part : {"Hood", "DoorL", "DoorR", "Windows", "Plates/PlateFront", "Plates/PlateRear",
                             "Exhausts/Exhaust0", "Interior/CabinClock", "Interior/DriverSeat",
                             "Interior/SteeringColumn/SteeringWheel", "ToySlots/ToySlot0/CameraPose",
                             "ToySlots/ToySlot1/CameraPose", "ToySlots/ToySlot2/CameraPose", "Suspension"})
      EXPECT_TRUE(model->Find(body + part)) << name << ": " << part;
    for (const char* group : {"HeadLights", "RearLights", "StopLights", "ReverseLights", "FullBeams"}) {
      Transform* g = model->Find(body + "Lights/" + group);
      ASSERT_TRUE(g) << name << ": " << group;
      EXPECT_EQ(g->childCount(), 2) << name << ": " << group;
    }
    // Checked both ways: the patrol car must have the light bar and every other car must lack it.
    EXPECT_EQ(bool(model->Find("Body/PoliceLightBar/RedLight")), name == "PatrolCar") << name;
    EXPECT_TRUE(car->transform()->Find("Cameras/Vehicle Camera Follow")) << name;
    EXPECT_EQ(vc->coloredRenderers.size(), 4u) << name;
    EXPECT_EQ(vc->headlightRenderers.size(), 2u) << name;
    EXPECT_TRUE(vc->steering.steeringWheel && vc->steering.steeringHands) << name;
    // Removed before the next template is instantiated, so the cars do not pile up in the shared
    // world.
    eng::Destroy(car);
  }
}

TEST(CarModels, TheGeneratorReproducesTheCommittedFiles) {
  std::string error;
  const auto files = modelgen::GenerateAll(OFFROAD_SOURCE_DIR "/assets", error);
  ASSERT_TRUE(error.empty()) << error;
  // An empty list would let the loop below pass without comparing anything.
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    std::string committed;
    ASSERT_TRUE(eng::ReadFileBytes(OFFROAD_SOURCE_DIR "/assets/resources/" + f.path, committed)) << f.path;
    // Compared inside EXPECT_TRUE so that a mismatch prints the path and not the contents of both
    // files.
    EXPECT_TRUE(committed == f.bytes) << f.path << " differs from a fresh run of modelgen";
  }
  // Every rim and steering wheel the shops sell has a template.
  for (int r = 1; r <= 111; ++r)
    EXPECT_TRUE(std::filesystem::exists(OFFROAD_SOURCE_DIR "/assets/resources/wheels/CustomWheel" + std::to_string(r) + ".json"));
  for (int w = 1; w <= 6; ++w)
    EXPECT_TRUE(std::filesystem::exists(OFFROAD_SOURCE_DIR "/assets/resources/SteeringWheels/" + std::to_string(w) + ".json"));
}

}  // namespace
}  // namespace offroad
