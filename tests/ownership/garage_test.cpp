// Parking in the home garage, the owned-car list and the choice on leaving.
#include <gtest/gtest.h>

#include "../player_car/player_car_fixture.h"
#include "ownership/garage_camera_trigger.h"
#include "ownership/garage_door.h"
#include "ownership/garage_entry_point.h"
#include "ownership_fixture.h"
#include "platform/anim/animator.h"
#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::ShopWorld;

// Takes cars through the home garage: parking, choosing a car on leaving, the door, and the camera
// volume in front of the parking spot. Most worlds are assembled by hand from a ShopWorld, while
// the scene door test loads the real garage object into a small spawned scene. Park and
// CloseGarage work as a pair: the first opens the menu and saves the parked state, the second
// commits the chosen car and closes the menu. Here cars 0 and 1 are owned and car 2 is not.
TEST(HomeGarage, ParkingRefuelsAndLeavingTakesTheChosenCar) {
  ShopWorld w({CarSpec{0, 0, 0}, CarSpec{8000, 0, 2}, CarSpec{15000, 0, 1}});
  keys::PurchasedCar.Set(0, 1);
  keys::PurchasedCar.Set(1, 2);  // a cloud record's 2 is owned too
  keys::SelectedCar.Set(0);
  w.mgr->garageMenu = eng::GameObject::Create("GarageMenu");
  w.mgr->garageMenu->SetActive(false);
  eng::GameObject* content = eng::GameObject::Create("Content");
  content->AddComponent<eng::RectTransform>();
  w.mgr->garageScrollViewContent = content->transform();
  eng::GameObject* spot = eng::GameObject::Create("PointToSpawnCar");
  spot->transform()->SetPosition(eng::Vector3(40, 6.5f, -34));
  auto* garage = w.Add<GarageEntryPoint>("Garage", [&](GarageEntryPoint& g) { g.pointToSpawnCar = spot->transform(); });
  // Nearly empty on purpose, so the 50 saved after parking can only come from the garage filling
  // the tank.
  w.vc->fuel.amount = 3;
  garage->Park();
  EXPECT_TRUE(w.spawn->inGarage);
  EXPECT_TRUE(w.mgr->garageMenu->activeSelf());
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), 50);
  EXPECT_EQ(keys::InGarage.Get(), 1);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionX.Get(), 40);
  EXPECT_EQ(garage->selectedCar, 0);
  // Two owned cars: the list keeps its minimum width.
  EXPECT_FLOAT_EQ(content->GetComponent<eng::RectTransform>()->sizeDelta.x, 1260);
  // The buttons follow the third number of each CarSpec, not the car id: car 0 has 0, car 2 has 1
  // and car 1 has 2. The unowned car 2 keeps its place in the order.
  EXPECT_EQ(garage->orderOfButtons, (std::vector<int>{0, 2, 1}));
  // The choice lives only in the garage's field until CloseGarage checks ownership and writes it
  // to the SelectedCar key.
  garage->selectedCar = 1;
  garage->CloseGarage();
  EXPECT_EQ(keys::SelectedCar.Get(), 1);
  EXPECT_FALSE(w.spawn->inGarage);
  EXPECT_FALSE(w.mgr->garageMenu->activeSelf());
  // An unowned choice never becomes the selected car.
  garage->Park();
  garage->selectedCar = 2;
  garage->CloseGarage();
  // Car 2 was never purchased, so the key keeps the 1 stored by the previous visit.
  EXPECT_EQ(keys::SelectedCar.Get(), 1);
}

// The garage's own door from the game scene: shut until the shop or the
// missions open it, then its animation takes the collider away.
TEST(HomeGarage, TheSceneDoorStaysShutUntilOpened) {
  using testing::json;
  json garage = testing::GameSceneObject("HomeGarage");
  ASSERT_FALSE(garage.is_null());
  // The entry point lives in the world map, which this small scene lacks.
  for (auto& c : garage["components"]) c.erase("garageTrigger");
  garage["transform"]["position"] = {0, 0, -40};
  testing::SceneSpec spec;
  spec.extra.push_back(garage);
  testing::SpawnWorld w(spec);
  ASSERT_TRUE(w.loaded);
  // A few frames let the door and the camera trigger register their static obj pointers, which
  // everything below reads.
  w.Frames(3);
  ASSERT_TRUE(GarageDoor::obj);
  ASSERT_TRUE(GarageDoor::obj->doorCollider);
  ASSERT_TRUE(GarageCameraTrigger::obj);
  EXPECT_TRUE(GarageCameraTrigger::obj->garageCamera);
  eng::GameObject* collider = GarageDoor::obj->doorCollider.get();
  EXPECT_TRUE(collider->activeSelf());
  GarageDoor::obj->garageDoorAnimator->SetTrigger("OpenDoor");
  // The collider goes away through the opening animation, not through the trigger call, so the
  // test gives it 120 frames to play.
  w.Frames(120);
  EXPECT_FALSE(collider->activeSelf());
  GarageDoor::obj->garageDoorAnimator->SetTrigger("CloseDoor");
  // Closing is not symmetrical with opening: the collider is back after a single frame, while the
  // door is still moving. The closed idle state is only checked after another 120 frames.
  w.Frames(1);
  EXPECT_TRUE(collider->activeSelf());
  w.Frames(120);
  EXPECT_TRUE(GarageDoor::obj->garageDoorAnimator->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor"));
}

// The shop opens the door only for a player with a second car.
TEST(HomeGarage, LeavingTheShopOpensTheDoorOnlyForASecondCar) {
  for (int owned : {1, 2}) {
    SCOPED_TRACE(owned);
    ShopWorld w({CarSpec{0, 0, 0}, CarSpec{8000, 0, 1}});
    // Buys ids 0 up to owned minus 1, so the first pass has only car 0 and the second has both.
    for (int id = 0; id < owned; ++id) keys::PurchasedCar.Set(id, 1);
    auto* door = w.Add<GarageDoor>("Door", [&](GarageDoor& d) {
      auto* a = d.gameObject()->AddComponent<eng::Animator>();
      a->inlineController.parameters = {{"OpenDoor", eng::AnimatorParameterType::Trigger},
                                        {"CloseDoor", eng::AnimatorParameterType::Trigger}};
      // The animator is the smallest one that can show the result: a closed state listed first,
      // and an opened state reached from any state by the OpenDoor trigger. Without that trigger
      // it never enters OpenedDoor.
      a->inlineController.states = {{"IdleClosedDoor"}, {"OpenedDoor"}};
      a->inlineController.transitions = {{"AnyState", "OpenedDoor", {{"OpenDoor"}}}};
      d.garageDoorAnimator = a;
    });
    w.shop->CloseShop();
    // A trigger is only acted on when the animator advances, so one short step is needed before
    // the state is read.
    door->garageDoorAnimator->Advance(0.1f);
    EXPECT_EQ(door->garageDoorAnimator->GetCurrentAnimatorStateInfo(0).IsName("OpenedDoor"), owned == 2);
  }
}

TEST(HomeGarage, ParkingHoldsTheCarInNeutral) {
  ShopWorld w({CarSpec{0, 0, 0}, CarSpec{8000, 0, 1}});
  keys::PurchasedCar.Set(0, 1);
  keys::PurchasedCar.Set(1, 1);
  // The gear list has to exist before a gear can be chosen. The assertion below makes sure second
  // gear was really engaged, so that finding neutral after parking proves something.
  w.vc->transmission.ReconstructGearList();
  w.vc->transmission.transmissionType = TransmissionType::Automatic;
  w.vc->transmission.SetGear(2);
  ASSERT_EQ(w.vc->transmission.Gear(), 2);
  eng::GameObject* spot = eng::GameObject::Create("PointToSpawnCar");
  auto* garage = w.Add<GarageEntryPoint>("Garage", [&](GarageEntryPoint& g) { g.pointToSpawnCar = spot->transform(); });
  garage->Park();
  // Parking also leaves automatic mode, so the gearbox is not left to pick a gear by itself while
  // the car stands. Gear 0 is neutral, and 1 is the handbrake fully on.
  EXPECT_EQ(w.vc->transmission.transmissionType, TransmissionType::Manual);
  EXPECT_EQ(w.vc->transmission.Gear(), 0);
  EXPECT_FLOAT_EQ(w.vc->input.Handbrake(), 1);
}

// The camera volume: an outside camera hands over on the first frame, the
// cabin camera only at parking; a mission keeps the car's cameras and shows
// the notice. Leaving gives the buttons and the car's camera back.
TEST(HomeGarage, CameraTriggerMatrix) {
  struct Case {
    bool cabin, mission;
    bool garageCameraFirstFrame, carInGarage, notice;
  };
  // Without a mission the car always counts as in the garage, and the cabin view only delays the
  // garage camera. With a mission the view makes no difference: the garage camera stays off and
  // the notice shows.
  for (const Case& c : {Case{false, false, true, true, false}, Case{true, false, false, true, false},
                        Case{false, true, false, false, true}, Case{true, true, false, false, true}}) {
    SCOPED_TRACE(::testing::Message() << "cabin " << c.cabin << " mission " << c.mission);
    ShopWorld w({CarSpec{0, 0, 0}, CarSpec{8000, 0, 1}});
    keys::PurchasedCar.Set(0, 1);
    keys::PurchasedCar.Set(1, 1);
    // The mission cases differ from the others only by this one id in the active list.
    if (c.mission) w.mc->activeMissionsIds.push_back(5);
    eng::GameObject* notice = eng::GameObject::Create("Notice");
    notice->SetActive(false);
    w.mgr->garageNotAvailableDisclaimer = notice;
    eng::GameObject* changeCamera = eng::GameObject::Create("ChangeCamera");
    eng::GameObject* moveCar = eng::GameObject::Create("MoveCar");
    w.Add<GameUIManager>("UI", [&](GameUIManager& u) {
      u.ChangeCameraButton = changeCamera;
      u.MoveCarButton = moveCar;
    });
    eng::GameObject* cams = ShopWorld::Child(w.car, "Cameras");
    auto* changer = cams->AddComponent<CameraChanger>();
    for (int i = 0; i < 3; ++i) {
      eng::GameObject* cam = ShopWorld::Child(cams, "Camera");
      // Exactly one of the three cameras is on: index 1 stands for the cabin, index 0 for an
      // outside view. currentCamera below must name the same index, or the trigger would see a
      // view that is not the one showing.
      cam->SetActive(i == (c.cabin ? 1 : 0));
      changer->vehicleCameras.push_back(cam);
    }
    changer->currentCamera = c.cabin ? 1 : 0;
    auto* body = w.car->AddComponent<eng::BoxCollider>();
    // Switched on first, so the later check that they are off shows the trigger's doing and not a
    // default.
    w.vc->effects.lights.headLights.active = true;
    eng::GameObject* camera = eng::GameObject::Create("GarageCamera");
    camera->SetActive(false);
    auto* t = w.Add<GarageCameraTrigger>("CameraTrigger", [&](GarageCameraTrigger& g) { g.garageCamera = camera; });

    // The callbacks are called by hand, enter before update, to play the first frame inside the
    // volume without running physics.
    t->OnTriggerEnter(body);
    t->Update();
    EXPECT_EQ(camera->activeSelf(), c.garageCameraFirstFrame);
    EXPECT_EQ(t->carInGarage, c.carInGarage);
    EXPECT_EQ(notice->activeSelf(), c.notice);
    // Both buttons start active and are hidden only when the garage takes the car in. During a
    // mission the player keeps them.
    EXPECT_EQ(changeCamera->activeSelf(), c.mission);
    EXPECT_EQ(moveCar->activeSelf(), c.mission);
    EXPECT_TRUE(t->dontNeedLights);
    EXPECT_FALSE(w.vc->effects.lights.headLights.On());
    // The car's camera and the garage camera swap in the same frame: one goes off exactly when the
    // other comes on, so there is never a frame with both or neither.
    EXPECT_EQ(changer->vehicleCameras[c.cabin ? 1 : 0]->activeSelf(), !c.garageCameraFirstFrame);

    if (c.cabin && !c.mission) {
      // Parking hands the cabin view to the garage camera.
      auto* garage = w.Add<GarageEntryPoint>("Garage", [&](GarageEntryPoint& g) {
        g.pointToSpawnCar = eng::GameObject::Create("Spot")->transform();
      });
      garage->Park();
      EXPECT_TRUE(camera->activeSelf());
      EXPECT_FALSE(changer->vehicleCameras[1]->activeSelf());
      // Puts the cabin view back by hand, so the exit checks below start from the same cameras as
      // before parking.
      changer->vehicleCameras[1]->SetActive(true);
      camera->SetActive(false);
    }

    // Leaving must undo everything, whichever case ran: notice hidden, buttons shown, garage
    // camera off and the original car camera on. In the outside case without a mission that means
    // swapping the cameras back; in the others the car's camera just has to stay on.
    t->OnTriggerExit(body);
    EXPECT_FALSE(t->carInGarage);
    EXPECT_FALSE(t->dontNeedLights);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_TRUE(changeCamera->activeSelf());
    EXPECT_TRUE(moveCar->activeSelf());
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_TRUE(changer->vehicleCameras[c.cabin ? 1 : 0]->activeSelf());
  }
}

}  // namespace
}  // namespace offroad
