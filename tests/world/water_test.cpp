// The car's water state: contacts, damping, the surface height, the stale
// contact clean-up, the particles' quality switch and the weather's removal.
#include <gtest/gtest.h>

#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "shell/graphics_controller.h"
#include "world/water.h"
#include "world/water_waves.h"
#include "world/weather_conditions_controller.h"

namespace offroad {
namespace {

using eng::GameObject;
using eng::Vector3;

// Puts a car body into and out of box-shaped water volumes and checks the state that Water keeps:
// the static ifWater and waterY, and the damping of the car's rigid body. Cars are moved by
// setting their position, and the frames run afterwards let physics report the contacts, so a
// check without frames in between would still see the old state. The later tests cover listeners
// and pure functions that need no contact with water.
class WaterTest : public ::testing::Test {
 protected:
  eng::testing::ScopedWorld sw{eng::InstallPhysics};

  // A water volume whose origin is its surface, the box below it.
  GameObject* Volume(float surface, float x = 0) {
    GameObject* go = GameObject::Create("Lake");
    go->tag = "Water";
    go->transform()->SetPosition({x, surface, 0});
    auto* box = go->AddComponent<eng::BoxCollider>();
    box->SetIsTrigger(true);
    // A box 6 m high centred 3 m down has its top at the object's origin: Volume(5) fills the
    // heights from -1 to 5.
    box->SetCenter({0, -3, 0});
    box->SetSize({20, 6, 20});
    return go;
  }
  // A car body held in place (kinematic) at a height.
  Water* Car(float y) {
    car = GameObject::Create("Car");
    car->transform()->SetPosition({0, y, 0});
    rb = car->AddComponent<eng::Rigidbody>();
    // The car's own damping, which the tests expect back after it leaves the water.
    rb->SetDrag(0.06f);
    rb->SetAngularDrag(0.05f);
    // Without this the body would fall, and its height would no longer be the one the test chose.
    rb->SetIsKinematic(true);
    car->AddComponent<eng::BoxCollider>()->SetSize({2, 1, 4});
    return car->AddComponent<Water>();
  }
  void MoveCar(float y) { car->transform()->SetPosition({0, y, 0}); }
  GameObject* car = nullptr;
  eng::Rigidbody* rb = nullptr;
};

// The car's box is 1 m high, so at 4 it spans 3.5 to 4.5, wholly under the surface at 5, and at 20
// it is clear of the water.
TEST_F(WaterTest, EnteringDampsTheCarAtOnceAndLeavingRestoresItsOwnDamping) {
  Volume(5);
  Water* w = Car(20);
  sw.Frames(3);
  EXPECT_FALSE(Water::ifWater);
  // Outside water the height holds a marker value, not a real surface.
  EXPECT_EQ(Water::waterY, Water::NoWaterY);
  MoveCar(4);
  sw.Frames(2);
  EXPECT_TRUE(Water::ifWater);
  EXPECT_FLOAT_EQ(Water::waterY, 5);
  EXPECT_FLOAT_EQ(rb->drag(), Water::WaterLinearDamping);
  EXPECT_FLOAT_EQ(rb->angularDrag(), Water::WaterAngularDamping);
  MoveCar(20);
  sw.Frames(2);
  EXPECT_FALSE(Water::ifWater);
  EXPECT_EQ(Water::waterY, Water::NoWaterY);
  EXPECT_FLOAT_EQ(rb->drag(), 0.06f);
  EXPECT_FLOAT_EQ(rb->angularDrag(), 0.05f);
  // An evacuation while in water restores the damping too.
  MoveCar(4);
  sw.Frames(2);
  ASSERT_TRUE(Water::ifWater);
  // The car has not moved and no frame follows, so the checks see the reset itself and not an exit
  // contact.
  w->ResetWaterState(true);
  EXPECT_FLOAT_EQ(rb->drag(), 0.06f);
  EXPECT_FALSE(Water::ifWater);
}

TEST_F(WaterTest, OverlappingVolumesGiveTheHigherSurface) {
  Volume(5);
  // Shifted by 2 m but 20 m wide, so the car at x = 0 is inside both volumes.
  GameObject* high = Volume(5.5f, 2);
  Car(4.5f);
  sw.Frames(3);
  EXPECT_FLOAT_EQ(Water::waterY, 5.5f);
  high->transform()->SetPosition({2, 40, 0});  // the higher one moves away: its exit comes
  sw.Frames(2);
  // The contact with the lower volume was kept all along, so its surface takes over and the car
  // still counts as in water.
  EXPECT_FLOAT_EQ(Water::waterY, 5);
  EXPECT_TRUE(Water::ifWater);
}

TEST_F(WaterTest, AVolumeSwitchedOffInsideIsDroppedAfterItsTimeout) {
  GameObject* lake = Volume(5);
  Car(4);
  sw.Frames(3);
  ASSERT_TRUE(Water::ifWater);
  lake->SetActive(false);
  // Deactivating sends the exit at once here; a volume whose tag changes
  // sends none and is dropped by the clean-up.
  lake->SetActive(true);
  // Lets the car make contact again after the volume was switched off and on.
  sw.Frames(3);
  ASSERT_TRUE(Water::ifWater);
  lake->tag = "Untagged";
  // The contact has to grow older than the timeout, and the clean-up only looks at intervals, so
  // two of those are added. Dividing by the fixed step turns seconds into frames; the extra 2 make
  // up for the fraction that int cuts off.
  sw.Frames(int((Water::WaterContactTimeout + 2 * Water::WaterContactCleanupInterval) / eng::Time::fixedDeltaTime) + 2);
  EXPECT_FALSE(Water::ifWater);
  EXPECT_EQ(Water::waterY, Water::NoWaterY);
}

TEST_F(WaterTest, TheCarsWaterParticlesFollowTheResolutionLevel) {
  // Levels 0 and 1 show the spray and 2 hides it.
  eng::PlayerPrefs::SetInt("GraphicsResolution", 0);
  Water* w = Car(20);
  GameObject* spray = GameObject::Create("Spray", car->transform());
  w->waterParticles.push_back(spray);
  sw.Frames(2);
  EXPECT_TRUE(spray->activeSelf());
  eng::PlayerPrefs::SetInt("GraphicsResolution", 2);
  // The event is what makes the car read the new level, and the result is there when Invoke
  // returns, without a frame.
  GraphicsController::ApplyResolutionQualityEvent.Invoke();
  EXPECT_FALSE(spray->activeSelf());
  eng::PlayerPrefs::SetInt("GraphicsResolution", 1);
  GraphicsController::ApplyResolutionQualityEvent.Invoke();
  EXPECT_TRUE(spray->activeSelf());
  // Disabled, it no longer listens.
  w->SetEnabled(false);
  eng::PlayerPrefs::SetInt("GraphicsResolution", 3);
  GraphicsController::ApplyResolutionQualityEvent.Invoke();
  EXPECT_TRUE(spray->activeSelf());
}

TEST_F(WaterTest, WeatherStaysOnlyAtTheTopShadowsSetting) {
  for (int quality : {0, 1, 2, 3}) {
    eng::PlayerPrefs::SetInt("ShadowsQuality", quality);
    GameObject* rain = GameObject::Create("Rain");
    GameObject* host = GameObject::Create("Weather");
    // Kept inactive while its list is filled, so the controller finds the rain there when it
    // wakes.
    host->SetActive(false);
    auto* c = host->AddComponent<WeatherConditionsController>();
    c->weatherObjects.push_back(rain);
    // Reads as empty once the object is destroyed, which the plain pointer could not tell.
    eng::Ref<GameObject> r(rain);
    host->SetActive(true);
    // Destruction takes effect with the frame, so the reference is checked after it.
    sw.Frames(1);
    EXPECT_EQ(bool(r), quality == 0) << "ShadowsQuality " << quality;
    // The list is cleared along with the objects, leaving no entries for destroyed ones.
    EXPECT_EQ(c->weatherObjects.empty(), quality != 0);
  }
}

// The rise goes up for two seconds and back down for two: 0.05 at one second, 0.1 at two and 0
// again at four.
TEST_F(WaterTest, WavesRiseATenthOfAMetreInTwoSeconds) {
  EXPECT_FLOAT_EQ(WaterWaves::Rise(0), 0);
  EXPECT_NEAR(WaterWaves::Rise(2), 0.1f, 1e-5);
  EXPECT_NEAR(WaterWaves::Rise(1), 0.05f, 1e-5);
  EXPECT_NEAR(WaterWaves::Rise(4), 0, 1e-5);
}

}  // namespace
}  // namespace offroad
