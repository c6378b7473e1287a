// The car service in the real game scene: the forecourt camera, the drive-in
// behind the closing door and the fade, the views of the car on the lift, the
// bonnet, the power bar and leaving, pressed as a player presses them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../shell/shell_fixture.h"
#include "ownership/car_service_camera.h"
#include "ownership/car_service_controller.h"
#include "ownership/car_service_entry_point.h"
#include "ownership/car_service_entry_point_controller.h"
#include "ownership/venue_links.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/render/particles.h"
#include "platform/ui/hit_test.h"
#include "platform/ui/canvas.h"
#include "player_car/camera_changer.h"
#include "player_car/character_hands_controller.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "shell/core/keys.h"
#include "shell/fade_image.h"
#include "shell/main_game_manager.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
namespace {
using offroad::testing::At;
using offroad::testing::Shown;
using offroad::testing::Tap;

const std::string kMenu = "Canvas/Panels/CarServiceMenu/";

// Past the tutorial with the first car and money for upgrades.
void LoadPlayer(eng::testing::ScopedWorld& sw) {
  std::ifstream in(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/economy.json");
  std::stringstream store;
  store << in.rdbuf();
  offroad::testing::RestoreStore(store.str());
  std::string err;
  ASSERT_TRUE(offroad::testing::LoadGameScene(&err)) << err;
  ASSERT_TRUE(offroad::testing::UntilFirstSync(sw));
  ASSERT_TRUE(Tap("Canvas/StartScreen/PlayButton"));
  sw.Seconds(1);
  ASSERT_TRUE(SpawnCar::obj && SpawnCar::obj->createdCar);
}

eng::GameObject* Car() { return SpawnCar::obj->createdCar.get(); }
VehicleController* Vc() { return SpawnCar::obj->vc.get(); }
CameraChanger* Changer() { return Car()->GetComponentInChildren<CameraChanger>(true); }
eng::GameObject* ServiceCamera() { return At("CarService/CarServiceCamera"); }

// Puts the car standing at a point of the world, facing south (into the service).
void PutCar(float x, float z, float yaw = 180) {
  eng::GameObject* at = eng::GameObject::Create("Pose");
  at->transform()->SetPositionAndRotation(eng::Vector3(x, 6.5f, z), eng::Quat::Euler(0, yaw, 0));
  venue::PlaceCarOnGround(Car(), *at->transform());
  eng::Destroy(at);
}

template <class F>
bool Until(eng::testing::ScopedWorld& sw, F done, double seconds) {
  for (double t = 0; t < seconds; t += 1.0 / 60) {
    if (done()) return true;
    sw.Seconds(1.0 / 60);
  }
  return done();
}

float Distance(const eng::Vector3& a, const eng::Vector3& b) { return eng::Vec3::Distance(a, b); }

TEST(CarServiceScene, DriveInWaitsForTheDoorAndTheFadeThenTheViewsBonnetAndPowerBarWorkAndLeavingRefills) {
  eng::testing::ScopedWorld sw(false);
  LoadPlayer(sw);
  CarServiceEntryPoint* entry = CarServiceEntryPoint::obj.get();
  ASSERT_TRUE(entry && ServiceCamera());
  Vc()->fuel.amount = 10;

  // Onto the forecourt with the chase camera: the workshop's camera shows the car.
  PutCar(-70, -164);
  sw.Seconds(0.5);
  EXPECT_TRUE(Shown("CarService/CarServiceCamera"));
  EXPECT_EQ(Changer()->ShownCameraCount(), 0);

  // Into the drive-in: held in neutral with the handbrake while the door comes down.
  PutCar(-70, -171);
  sw.Seconds(0.1);
  ASSERT_TRUE(SpawnCar::obj->inCarService);
  EXPECT_EQ(Vc()->transmission.transmissionType, TransmissionType::Manual);
  EXPECT_EQ(Vc()->transmission.Gear(), 0);
  EXPECT_FLOAT_EQ(Vc()->input.handbrake, 1);
  eng::Animator* door = At("CarService/Door")->GetComponent<eng::Animator>();
  EXPECT_TRUE(door->GetCurrentAnimatorStateInfo(0).IsName("ClosingDoor"));
  EXPECT_TRUE(entry->waitToCloseDoor);
  EXPECT_FALSE(Shown(kMenu + "Upgrades"));
  EXPECT_FALSE(Shown("Canvas/FadeImage")) << "no fade before the door is down";

  // The door shut: the screen fades to black, the car is on the lift, saved and full.
  ASSERT_TRUE(Until(sw, [&] { return Shown("Canvas/FadeImage"); }, 3));
  EXPECT_TRUE(door->GetCurrentAnimatorStateInfo(0).IsName("IdleClosedDoor"));
  EXPECT_LT(Distance(Car()->transform()->position(), entry->carInServicePosition->position()), 0.3f);
  const eng::Vector3 save = entry->pointToSaveCar->position();
  EXPECT_FLOAT_EQ(keys::SavedCarPositionY.Get(), save.y + 1);
  EXPECT_FLOAT_EQ(keys::SavedCarPositionX.Get(), save.x);
  EXPECT_FLOAT_EQ(keys::FuelLevel.Get(), Vc()->fuel.capacity);
  EXPECT_FALSE(Shown(kMenu + "Upgrades")) << "the menu waits for the fade";
  ASSERT_TRUE(Until(sw, [&] { return Shown(kMenu + "Upgrades"); }, 4));
  EXPECT_FALSE(Shown("Canvas/FadeImage"));
  EXPECT_TRUE(Shown("CarService/CarServiceCamera")) << "the workshop's camera shows the lift";
  EXPECT_EQ(Changer()->ShownCameraCount(), 0);

  // The save behind the fade sends the progress to the cloud: its status line,
  // drawn over the view buttons, lets presses through to them.
  At("Canvas/SyncStatus")->SetActive(true);
  for (const char* b : {"Views/OverviewButton", "Views/OpenHoodButton", "Views/CloseHoodButton"}) {
    eng::GameObject* button = At(kMenu + b);
    auto* rt = button->GetComponent<eng::RectTransform>();
    EXPECT_EQ(eng::UIRaycast::HitTest(rt->ToDrawn(rt->screenRect().center())), button) << b;
  }
  At("Canvas/SyncStatus")->SetActive(false);

  // The engine view: the camera moves to look into the engine bay.
  eng::Transform* cam = ServiceCamera()->transform();
  eng::Animator* camAnim = ServiceCamera()->GetComponent<eng::Animator>();
  ASSERT_TRUE(Tap(kMenu + "Views/EngineViewButton"));
  sw.Seconds(1.5);
  EXPECT_TRUE(camAnim->GetCurrentAnimatorStateInfo(0).IsName("Engine"));
  const eng::Vector3 engineView = cam->position();
  EXPECT_GT(Distance(engineView, entry->carServiceCameraBasePosition->position()), 1) << "the camera moved";

  // The bonnet opens and shuts on the car's own hood animator.
  eng::Animator* hood = Car()->GetComponent<VehicleUpgradeAndSetup>()->hood.get();
  eng::Transform* hoodPanel = Car()->transform()->Find("Model/Body/Hood");
  ASSERT_TRUE(hood && hoodPanel);
  ASSERT_TRUE(Tap(kMenu + "Views/OpenHoodButton"));
  sw.Seconds(1.2);
  EXPECT_TRUE(hood->GetCurrentAnimatorStateInfo(0).IsName("OpenedHood"));
  EXPECT_NEAR(eng::Mathf::DeltaAngle(0, hoodPanel->localEulerAngles().x), -55, 0.5) << "the front edge up";

  // The first engine level: sparks, and the power bar eases to the new power over a second.
  eng::Slider* bar = At(kMenu + "Upgrades/EnginePowerSlider")->GetComponent<eng::Slider>();
  const float before = bar->value();
  EXPECT_FLOAT_EQ(before, Vc()->engine.maxPower);
  ASSERT_TRUE(Tap(kMenu + "Upgrades/EngineUpgradeButton1"));
  const float after = Vc()->engine.maxPower;
  EXPECT_GT(after, before);
  EXPECT_TRUE(Car()->GetComponent<VehicleUpgradeAndSetup>()->engineUpgradeParticle->isPlaying());
  EXPECT_TRUE(MainGameManager::obj->tweeningSlider);
  sw.Seconds(0.5);
  EXPECT_GT(bar->value(), before + 0.1f);
  EXPECT_LT(bar->value(), after - 0.1f);
  CarServiceController::obj->UpdateButtonsEngineUpgrade();
  EXPECT_LT(bar->value(), after - 0.1f) << "the buttons leave a running tween alone";
  sw.Seconds(0.7);
  EXPECT_FLOAT_EQ(bar->value(), after);
  EXPECT_FALSE(MainGameManager::obj->tweeningSlider);

  // The steering-wheel view: in the cabin camera's seat, looking down 20 degrees.
  CameraChanger* changer = Changer();
  eng::Transform* cabin = changer->vehicleCameras[1]->transform();
  ASSERT_TRUE(Tap(kMenu + "Views/SteeringWheelViewButton"));
  sw.Seconds(0.1);
  EXPECT_EQ(cam->parent(), cabin->parent());
  EXPECT_NEAR(cam->localEulerAngles().x, 20, 1e-3);
  EXPECT_FALSE(camAnim->enabled());
  // The overview: back at the home pose under the building.
  ASSERT_TRUE(Tap(kMenu + "Views/OverviewButton"));
  sw.Seconds(0.1);
  EXPECT_EQ(cam->parent(), At("CarService")->transform());
  EXPECT_LT(Distance(cam->position(), entry->carServiceCameraBasePosition->position()), 1e-3f);
  // The engine view again from the overview.
  ASSERT_TRUE(Tap(kMenu + "Views/EngineViewButton"));
  sw.Seconds(1.5);
  EXPECT_LT(Distance(cam->position(), engineView), 1e-2f);

  // Driving out: in front of the door, full, the door going up, the bonnet shut.
  Vc()->fuel.amount = 5;
  ASSERT_TRUE(Tap(kMenu + "Upgrades/LeaveButton"));
  EXPECT_FLOAT_EQ(Vc()->fuel.amount, Vc()->fuel.capacity);
  sw.Seconds(0.1);
  EXPECT_FALSE(SpawnCar::obj->inCarService);
  EXPECT_FALSE(Shown(kMenu + "Upgrades"));
  EXPECT_FLOAT_EQ(Vc()->input.handbrake, 0);
  EXPECT_LT(Distance(Car()->transform()->position(), entry->pointToSpawnCar->position()), 0.5f);
  EXPECT_TRUE(door->GetCurrentAnimatorStateInfo(0).IsName("OpeningDoor"));
  sw.Seconds(1);
  EXPECT_NEAR(eng::Mathf::DeltaAngle(0, hoodPanel->localEulerAngles().x), 0, 0.5);
  // Off the forecourt the car's own camera is back.
  PutCar(-40, -160, 90);
  sw.Seconds(0.5);
  EXPECT_FALSE(Shown("CarService/CarServiceCamera"));
  EXPECT_EQ(Changer()->ShownCameraCount(), 1);
}

TEST(CarServiceScene, FromTheCabinTheServiceCameraTakesOverAtTheDriveInWithTheWholeDriver) {
  eng::testing::ScopedWorld sw(false);
  LoadPlayer(sw);
  // The player's choice of the cabin camera, as the camera button makes it.
  Changer()->NextCamera();
  ASSERT_EQ(Changer()->currentCamera, CarServiceEntryPointController::kCabinCamera);
  sw.Seconds(0.1);
  PutCar(-70, -164);
  sw.Seconds(0.5);
  EXPECT_FALSE(Shown("CarService/CarServiceCamera")) << "the cabin view stays on the forecourt";
  PutCar(-70, -171);
  sw.Seconds(0.1);
  ASSERT_TRUE(SpawnCar::obj->inCarService);
  EXPECT_TRUE(Shown("CarService/CarServiceCamera"));
  EXPECT_EQ(Changer()->ShownCameraCount(), 0);
  CharacterHandsController* driver = Car()->GetComponentInChildren<CharacterHandsController>(true);
  ASSERT_TRUE(driver && driver->character);
  EXPECT_TRUE(driver->character->activeInHierarchy());
}

TEST(CarServiceScene, TheEngineViewLooksAtTheBackOfTheRearEngineCar) {
  eng::testing::ScopedWorld sw(false);
  LoadPlayer(sw);
  ServiceCamera()->SetActive(true);
  CarServiceCamera* cam = ServiceCamera()->GetComponent<CarServiceCamera>();
  ASSERT_TRUE(cam && cam->carServiceCameraAnimator);
  for (auto [car, view] : {std::pair{11, "Rear"}, std::pair{0, "Engine"}, std::pair{1, "Engine"}}) {
    keys::SelectedCar.Set(car);
    cam->ShowEngine();
    sw.Seconds(0.1);
    EXPECT_TRUE(cam->carServiceCameraAnimator->GetCurrentAnimatorStateInfo(0).IsName(view)) << car;
  }
}

}  // namespace
}  // namespace offroad
