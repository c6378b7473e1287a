// Every car of the catalogue is a car of its own that spawns and drives.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "missions/boxes_controller.h"
#include "platform/core/gameobject.h"
#include "platform/physics/rigidbody.h"
#include "vehicle/vehicle_camera.h"
#include "player_car/camera_changer.h"
#include "player_car/spawn_car.h"
#include "player_car/vehicle_upgrade_and_setup.h"
#include "player_car_fixture.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
namespace {
using namespace testing;

// One test walks both car lists so that the set of mass and power pairs spans them all. An ASSERT
// that fails returns from the whole test, so the cars after it go unchecked, while a failed EXPECT
// lets the loop go on.
TEST(CatalogueCars, EachSpawnsWithItsOwnSetUpAndDrivesAHundredMetres) {
  std::set<std::pair<float, float>> seen;  // mass and power: no two cars alike
  for (int mission = 0; mission < 2; ++mission) {
    // Mission 0 takes 12 entries from cars and mission 1 takes 4 from missionsCars, 16 spawns in
    // all.
    const int count = mission ? 4 : 12;
    for (int i = 0; i < count; ++i) {
      SceneSpec spec;
      spec.store = [&] {
        keys::TutorialPassed.Set();
        keys::MissionCar.Set(mission);
        keys::MissionCarId.Set(i);
        keys::SelectedCar.Set(mission ? 0 : i);
        if (!mission) keys::PurchasedCar.Set(i, 1);  // only a car owned is driven
        keys::FuelLevel.Set(40);
      };
      // Built anew for each car and destroyed at the end of the pass, so the pointers taken below
      // must not outlive it.
      SpawnWorld w(spec);
      ASSERT_TRUE(w.loaded);
      const Cars& entry = mission ? ContentManager::obj->missionsCars[size_t(i)] : ContentManager::obj->cars[size_t(i)];
      SCOPED_TRACE(entry.resourceNameCar);
      SpawnCar::obj->SpawnCarAtPosition();
      VehicleController* vc = SpawnCar::obj->vc;
      ASSERT_TRUE(vc);
      eng::GameObject* car = vc->gameObject();

      // The pair must differ in at least one value: two cars may share a mass if their power
      // differs.
      EXPECT_TRUE(seen.insert({car->GetComponent<eng::Rigidbody>()->mass(), vc->engine.maxPower}).second) << "another car has this mass and power";
      CameraChanger* changer = car->GetComponentInChildren<CameraChanger>(true);
      ASSERT_TRUE(changer);
      // Fatal on a mismatch, because the next line indexes element 1.
      ASSERT_EQ(changer->vehicleCameras.size(), 3u);
      EXPECT_TRUE(changer->vehicleCameras[1]->GetComponent<CameraInsideVehicle>());
      BoxesController* boxes = car->GetComponent<BoxesController>();
      ASSERT_TRUE(boxes);
      EXPECT_EQ(int(boxes->boxes.size()), entry.numberOfBoxes);
      EXPECT_TRUE(boxes->passengerSpawnPoint && boxes->secondPassengerSpawnPoint);
      VehicleUpgradeAndSetup* setup = car->GetComponent<VehicleUpgradeAndSetup>();
      ASSERT_TRUE(setup);
      EXPECT_GE(setup->enginePercentUpgrade3, setup->enginePercentUpgrade1);
      EXPECT_GT(setup->tireRadiusUpgrade1, 1);
      // At full power the fuel saver's half still burns above the 25 l/h floor.
      EXPECT_GT(vc->fuel.baseEfficiency * 0.5f, 25);

      const eng::Vector3 start = car->transform()->position();
      float driven = 0;
      // 2400 frames, which is 40 s at 60 frames a second; the loop ends early once 100 m is
      // reached.
      for (int f = 0; f < 60 * 40 && driven < 100; ++f) {
        vc->input.SetVertical(1);
        w.Frames(1);
        eng::Vector3 d = car->transform()->position() - start;
        // Straight-line ground distance from the start, with height left out: an offset of x 60, z
        // 80 gives 100, and a fall adds nothing.
        driven = std::sqrt(d.x * d.x + d.z * d.z);
      }
      EXPECT_GE(driven, 100) << "within 40 s";
      // An up.y of 0.9 allows a tilt of about 25 degrees.
      EXPECT_GT(car->transform()->up().y, 0.9f) << "still on its wheels";
    }
  }
}

}  // namespace
}  // namespace offroad
