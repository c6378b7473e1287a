// The player's choices on the car itself: the fitted rim set and steering
// wheel, the cabin toys, the cinematic camera and the cabin clock.
#include <gtest/gtest.h>

#include "ownership/change_steering_wheel.h"
#include "ownership/change_wheels.h"
#include "ownership/hinge_joint_set_anchor.h"
#include "ownership/interior_toys_contoller.h"
#include "platform/physics/joints.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "player_car/axle_animation.h"
#include "player_car/camera_changer.h"
#include "player_car/cinematic_camera.h"
#include "player_car/hands.h"
#include "player_car/move_camera_button.h"
#include "player_car/show_time.h"
#include "player_car/spawn_car.h"
#include "player_car_fixture.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "world/game_time.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {
using namespace testing;
using eng::GameObject;
using eng::Transform;
using eng::Vector3;

AxleAnimation* RearAxle(VehicleController* vc) {
  for (AxleAnimation* a : vc->gameObject()->GetComponentsInChildren<AxleAnimation>(true))
    if (a->gameObject()->name == "AxleRear") return a;
  return nullptr;
}

// The stored set on every wheel, sized to the tyre; the stock wheels back
// when the shop points at 0, and the axle follows whichever is fitted.
TEST(Rims, TheStoredSetIsFittedAndTheStockWheelsComeBack) {
  SpawnedCar car([] {
    keys::RimsStatus.Set(17, 1);
    keys::SelectedRims.Set(0, 17);
    keys::RimsColorR.Set(0, 1);
    keys::RimsColorG.Set(0, 0.75f);
    keys::RimsColorB.Set(0, 0.2f);
  });
  ASSERT_TRUE(car.vc && ChangeWheels::obj);
  ChangeWheels* cw = ChangeWheels::obj;
  EXPECT_EQ(cw->id, 17);
  GameObject* stockRL = cw->originalWheelRL;
  ASSERT_TRUE(stockRL);
  WheelController* rl = car.Wheel(1, true);
  GameObject* fitted = rl->Visual();
  ASSERT_TRUE(fitted && fitted != stockRL);
  EXPECT_EQ(fitted->name, "RearLeft");
  EXPECT_FALSE(stockRL->activeSelf());
  EXPECT_EQ(fitted->transform()->parent(), stockRL->transform()->parent());
  const Vector3 s = fitted->transform()->localScale();
  EXPECT_NEAR(s.x, rl->tireWidth() / 0.28f, 1e-4f);
  EXPECT_NEAR(s.y, rl->radius() / 0.35f, 1e-4f);
  EXPECT_NEAR(s.z, rl->radius() / 0.35f, 1e-4f);
  // The rim colour is on the set's rims, not on its tyres.
  int rims = 0;
  for (eng::Renderer* r : fitted->GetComponentsInChildren<eng::Renderer>(true))
    for (auto& m : r->sharedMaterials)
      if (m && m->name.find(car.vc->rimsMaterial->name) != std::string::npos) {
        ++rims;
        EXPECT_FLOAT_EQ(m->GetColor("_Color").g, 0.75f);
      } else if (m && m->name.find("Tyre") != std::string::npos) {
        EXPECT_NE(m->GetColor("_Color").g, 0.75f);
      }
  EXPECT_GT(rims, 0);
  AxleAnimation* axle = RearAxle(car.vc);
  ASSERT_TRUE(axle);
  EXPECT_EQ(axle->LeftWheelTransform.get(), fitted->transform());
  for (int a = 0; a < 2; ++a)
    for (bool left : {true, false}) EXPECT_NE(car.Wheel(a, left)->Visual()->name.find(left ? "Left" : "Right"), std::string::npos);

  cw->id = 0;
  car.world->Frames(2);
  EXPECT_EQ(rl->Visual(), stockRL);
  EXPECT_TRUE(stockRL->activeSelf());
  EXPECT_EQ(axle->LeftWheelTransform.get(), stockRL->transform());
  EXPECT_FALSE(cw->customWheelRL) << "the fitted model is gone";

  // A set that does not exist keeps the wheels the car has.
  cw->id = 500;
  car.world->Frames(2);
  EXPECT_EQ(rl->Visual(), stockRL);
}

TEST(SteeringWheels, TheFittedWheelTakesTheHandsAndTurnsWithTheStockOne) {
  SpawnedCar car([] { keys::SelectedSteeringWheel.Set(0, 3); });
  ChangeSteeringWheel* c = ChangeSteeringWheel::obj;
  ASSERT_TRUE(c && car.vc);
  GameObject* model = c->customSteeringWheel;
  ASSERT_TRUE(model);
  GameObject* stock = car.vc->steering.steeringWheel;
  EXPECT_EQ(model->transform()->parent(), stock->transform());
  EXPECT_FALSE(c->originalSteeringWheel->enabled()) << "the stock wheel is hidden";
  auto* h = dynamic_cast<hands*>(static_cast<SteeringHands*>(car.vc->steering.steeringHands));
  ASSERT_TRUE(h);
  EXPECT_TRUE(h->leftIkTarget->IsChildOf(model->transform())) << "the hands hold the fitted wheel";
  EXPECT_TRUE(h->rightIkTarget5->IsChildOf(model->transform()));

  c->id = 0;
  car.world->Frames(2);
  EXPECT_FALSE(c->customSteeringWheel);
  EXPECT_TRUE(c->originalSteeringWheel->enabled());
  EXPECT_EQ(h->leftIkTarget.get(), c->leftIkTarget.get());
  EXPECT_TRUE(h->leftIkTarget->IsChildOf(stock->transform()));
}

// Slot keys are shared by every car; an id the catalogue lacks hangs nothing.
TEST(CabinToys, StoredToysHangInTheirSlotsFullSizeOnlyInTheCabin) {
  SpawnedCar car([] {
    keys::SelectedInteriorToySlot.Set(1, 2);
    keys::SelectedInteriorToySlot.Set(2, 9999);
  });
  InteriorToysContoller* toys = InteriorToysContoller::obj;
  ASSERT_TRUE(toys);
  ASSERT_EQ(toys->toysSlots.size(), 3u);
  EXPECT_FALSE(toys->instantiatedToys[0]);
  ASSERT_TRUE(toys->instantiatedToys[1]);
  EXPECT_EQ(toys->instantiatedToys[1]->transform()->parent(), toys->toysSlots[1].slot.get());
  EXPECT_FALSE(toys->instantiatedToys[2]);
  // Each slot has the cabin camera's pose to furnish it from.
  for (const InteriorToy& s : toys->toysSlots) EXPECT_GT(glm::length(s.interiorCameraPosition), 0.1f);

  CameraChanger* cams = CameraChanger::obj;
  cams->currentCamera = 0;
  car.world->Frames(2);
  EXPECT_FLOAT_EQ(toys->toysSlots[1].slot->localScale().x, 0.6f);
  cams->NextCamera();
  car.world->Frames(2);
  ASSERT_EQ(cams->currentCamera, 1);
  EXPECT_FLOAT_EQ(toys->toysSlots[1].slot->localScale().x, 1.0f);

  toys->selectedSlot = 1;
  toys->SetToy(-1);
  EXPECT_FALSE(keys::SelectedInteriorToySlot.Exists(1));
  EXPECT_FALSE(toys->instantiatedToys[1]);
}

// A hanging toy swings on its hinge from the car's body but stays where it
// hangs; a wobbling one shakes on its own.
TEST(CabinToys, AHangingToySwingsWithTheCarAndAWobblerShakes) {
  SpawnedCar car([] {
    keys::SelectedInteriorToySlot.Set(0, 3);  // the pine tree hangs
    keys::SelectedInteriorToySlot.Set(1, 2);  // the hula dancer wobbles
  });
  InteriorToysContoller* toys = InteriorToysContoller::obj;
  ASSERT_TRUE(toys && toys->instantiatedToys[0] && toys->instantiatedToys[1]);
  GameObject* hanging = toys->instantiatedToys[0];
  auto* joint = hanging->GetComponent<eng::HingeJoint>();
  auto* anchor = hanging->GetComponent<HingeJointSetAnchor>();
  ASSERT_TRUE(joint && anchor);
  EXPECT_EQ(joint->connectedBody(), car.vc->GetComponent<eng::Rigidbody>());
  EXPECT_NEAR(glm::length(joint->axis() - Vector3(1, 0, 0)), 0, 1e-4f) << "the toy's own right, in its frame";
  const Vector3 hangsAt = anchor->originalPos;
  GameObject* dancer = toys->instantiatedToys[1];
  const eng::Quaternion still = dancer->transform()->localRotation();
  bool wobbled = false;
  car.vc->input.SetVertical(1);
  for (int i = 0; i < 60; ++i) {
    car.world->Frames(1);
    wobbled = wobbled || eng::Quat::Angle(dancer->transform()->localRotation(), still) > 0.5f;
  }
  float swing = 0;
  car.vc->input.SetVertical(-1);
  for (int i = 0; i < 40; ++i) {
    car.world->Frames(1);
    swing = std::max(swing, eng::Quat::Angle(hanging->transform()->localRotation(), eng::Quaternion(1, 0, 0, 0)));
  }
  EXPECT_LT(glm::length(hanging->transform()->localPosition() - hangsAt), 1e-4f);
  EXPECT_GT(swing, 0.3f) << "the car's pull swings it";
  EXPECT_LT(swing, 55.1f) << "within its hinge's limits";
  EXPECT_TRUE(wobbled);
}

// The stored colours are on the car when it comes into the world.
TEST(Paint, TheStoredBodyColourIsOnTheSpawnedCar) {
  SpawnedCar car([] {
    keys::CarColorR.Set(0, 0.1f);
    keys::CarColorG.Set(0, 0.4f);
    keys::CarColorB.Set(0, 0.9f);
  });
  ASSERT_TRUE(car.vc && !car.vc->coloredRenderers.empty());
  eng::Renderer* body = car.vc->coloredRenderers[0];
  ASSERT_TRUE(body);
  bool painted = false;
  for (auto& m : body->materials())
    if (m) painted = painted || glm::length(glm::vec3(m->GetColor("_Color").r, m->GetColor("_Color").g, m->GetColor("_Color").b) - glm::vec3(0.1f, 0.4f, 0.9f)) < 1e-3f;
  EXPECT_TRUE(painted);
}

TEST(CinematicCamera, FilmsTheCarFromTheWorldAndCutsOnATap) {
  SpawnedCar car;
  CameraChanger* cams = CameraChanger::obj;
  ASSERT_TRUE(cams && cams->vehicleCameras.size() == 3);
  GameObject* cine = cams->vehicleCameras[2];
  auto* cc = cine->GetComponent<CinematicCamera>();
  ASSERT_TRUE(cc);
  cams->currentCamera = 2;
  car.world->Frames(120);
  EXPECT_EQ(cine->transform()->parent(), nullptr) << "it moves in the world, not with the car";
  ASSERT_TRUE(cine->GetComponent<eng::BoxCollider>() && cine->GetComponent<eng::Rigidbody>());
  EXPECT_TRUE(cine->GetComponent<eng::Rigidbody>()->isKinematic());
  EXPECT_EQ(cc->car.get(), car.vc->GetComponent<eng::Rigidbody>());
  const Vector3 carPos = car.vc->transform()->position();
  const Vector3 camPos = cine->transform()->position();
  // A standing car: a slow shot a few metres off, above the car, facing it.
  EXPECT_FALSE(cc->actionCamera);
  EXPECT_GT(glm::length(camPos - carPos), 3.0f);
  EXPECT_LT(glm::length(camPos - carPos), 30.0f);
  EXPECT_GT(camPos.y, carPos.y);
  EXPECT_GT(glm::dot(cine->transform()->forward(), glm::normalize(carPos - camPos)), 0.7f);
  const float fov = cine->GetComponent<eng::Camera>()->fieldOfView;
  EXPECT_NEAR(fov, eng::Mathf::Clamp(74 - 1.75f * cc->distanceToCarHorizontal, 25.0f, 74.0f), 1e-3f);

  // A tap in the drag area forces a new shot at once.
  const float lastCut = cc->lasttimerForSlow;
  MoveCameraButton::existClick = true;
  car.world->Frames(1);
  EXPECT_GT(cc->lasttimerForSlow, lastCut);
}

// The dash clock: set from the day clock and shown in the cabin view only;
// in a scene without the day clock it shows nothing.
TEST(CabinClock, ShowsTheDayClockInTheCabinViewOnly) {
  for (bool dayClock : {false, true}) {
    SceneSpec spec;
    spec.store = [] {
      keys::TutorialPassed.Set();
      keys::FuelLevel.Set(30);
    };
    if (dayClock) spec.extra.push_back({{"id", 60}, {"name", "GameTime"}, {"components", {{{"type", "GameTime"}}}}});
    SpawnWorld world(spec);
    SpawnCar::obj->SpawnCarAtPosition();
    world.Frames(5);
    ShowTime* clock = SpawnCar::obj->vc->gameObject()->GetComponentInChildren<ShowTime>(true);
    ASSERT_TRUE(clock && clock->textmesh);
    GameObject* text = clock->textmesh->gameObject();
    CameraChanger* cams = CameraChanger::obj;
    cams->currentCamera = 0;
    world.Frames(2);
    EXPECT_FALSE(text->activeSelf());
    cams->currentCamera = 1;
    world.Frames(8);
    EXPECT_EQ(text->activeSelf(), dayClock);
    if (dayClock) EXPECT_EQ(clock->textmesh->text, GameTime::obj->oclockstring);
    cams->currentCamera = 2;
    world.Frames(1);
    EXPECT_FALSE(text->activeSelf());
  }
}

}  // namespace
}  // namespace offroad
