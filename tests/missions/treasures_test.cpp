// Treasures and special props in a small in-code scene: a treasure pays once
// and the first shows its tip, a test drive takes nothing, a prop is knocked
// over by a hit at its threshold on any one axis and pays once per placement,
// and a placement already paid is not built again.
#include <gtest/gtest.h>

#include "missions/treasures/special_collision_object.h"
#include "missions/treasures/special_mode_collision_objects.h"
#include "missions/treasures/treasure_object.h"
#include "missions/treasures/treasures_controller.h"
#include "ownership/test_drive_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "shell/coins_controller.h"
#include "shell/core/keys.h"
#include "shell/gems_controller.h"

namespace offroad {
namespace {
using eng::GameObject;
using eng::testing::Make;

// The common ground for treasures and props: a physics world, an empty store, the coin and gem
// controllers that take the rewards, and a car collider which the tests hand straight to the
// trigger and collision handlers instead of driving it there.
struct CollectWorld {
  eng::testing::ScopedWorld world{eng::InstallPhysics};
  eng::BoxCollider* car = nullptr;
  CollectWorld() {
    eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
    eng::PlayerPrefs::DeleteAll();
    Make<CoinsController>("Coins");
    Make<GemsController>("Gems");
    GameObject* c = GameObject::Create("Car");
    c->tag = "Vehicle";
    c->transform()->SetPosition(eng::Vector3(0, 0, 50));  // clear of the props until a test brings it
    car = c->AddComponent<eng::BoxCollider>();
  }
};

// Builds a controller with the given number of spawn points and a hidden tip panel. The treasures
// are placed by the time this returns, so anything stored that affects placement has to be written
// before the call.
TreasuresController* Treasures(int count) {
  std::vector<eng::Ref<eng::Transform>> points;
  for (int i = 0; i < count; ++i) points.push_back(GameObject::Create("Spawn")->transform());
  GameObject* tip = GameObject::Create("Tip");
  tip->SetActive(false);
  return Make<TreasuresController>("Treasures", [&](TreasuresController& t) {
    t.treasuresSpawnPoints = points;
    t.treasureTemplate = eng::Resources::Load<eng::Prefab>("Collectibles/Treasure");
    t.treasuresTutorialPanel = tip;
  });
}

TEST(Treasures, EachPaysOnceAndOnlyTheFirstEverShowsTheTip) {
  CollectWorld w;
  // Treasures are stored by index. A collected one leaves its slot empty instead of closing the
  // gap, so slot 2 is still the third treasure.
  keys::Treasure.Set(1, 1);  // found in an earlier run
  TreasuresController* t = Treasures(3);
  ASSERT_TRUE(t->spawnedTreasures[0]);
  EXPECT_FALSE(t->spawnedTreasures[1]) << "a collected treasure is not placed again";
  t->spawnedTreasures[0]->OnTriggerEnter(w.car);
  EXPECT_EQ(keys::Treasure.Get(0), 1);
  // The total is 1, not 2: writing the key by hand above marked a treasure as found without
  // counting it.
  EXPECT_EQ(keys::TotalTreasures.Get(), 1);
  EXPECT_EQ(keys::PlayerGemsAmount.Get(), TreasuresController::kGems);
  EXPECT_TRUE(t->treasuresTutorialPanel->activeSelf());
  // Closed by hand, so a tip opened again by the next treasure would be noticed.
  t->treasuresTutorialPanel->SetActive(false);
  t->spawnedTreasures[2]->OnTriggerEnter(w.car);
  EXPECT_EQ(keys::TotalTreasures.Get(), 2);
  EXPECT_FALSE(t->treasuresTutorialPanel->activeSelf());
  t->CollectTreasure(7);  // not a treasure of this world: nothing happens
  EXPECT_EQ(keys::TotalTreasures.Get(), 2);
}

TEST(Treasures, ATestDriveLeavesThemWhereTheyAre) {
  CollectWorld w;
  TreasuresController* t = Treasures(1);
  auto* drive = Make<TestDriveController>("TestDrive");
  // Switched on after the treasure was placed, so it is the pickup itself that must be refused:
  // the treasure stays visible and nothing is counted.
  drive->IsActive = true;
  t->spawnedTreasures[0]->OnTriggerEnter(w.car);
  EXPECT_TRUE(t->spawnedTreasures[0]->gameObject()->activeSelf());
  EXPECT_EQ(keys::TotalTreasures.Get(), 0);
}

// Builds one group of props named "Crate" with the given number of placements. The list left empty
// here is filled with the spawned props, one slot per placement. The group name and the slot
// number form the store key, such as "Crate0" for the first.
SpecialModeCollisionObjects* Props(int placements) {
  std::vector<eng::Ref<eng::Transform>> parents;
  for (int i = 0; i < placements; ++i) parents.push_back(GameObject::Create("Placement")->transform());
  return Make<SpecialModeCollisionObjects>("Props", [&](SpecialModeCollisionObjects& p) {
    p.specialModeCollisionObjects.push_back({"Crate", parents, {}});
  });
}

// Fills in just the collider and the relative velocity, enough to call the collision handler
// without simulating an impact.
eng::Collision Hit(eng::Collider* car, const eng::Vector3& v) {
  eng::Collision c;
  c.collider = car;
  c.relativeVelocity = v;
  return c;
}

TEST(SpecialProps, AHitAtTheThresholdOnAnyOneAxisKnocksOverAndPaysOncePerPlacement) {
  CollectWorld w;
  SpecialModeCollisionObjects* props = Props(2);
  w.world.Frames(1);  // props start frozen
  SpecialCollisionObject* crate = props->specialModeCollisionObjects[0].spawnedCollisionObjects[0];
  ASSERT_TRUE(crate);
  const float t = crate->velosityEnableRigidbody;
  ASSERT_EQ(crate->rigidBodies.size(), 1u);
  ASSERT_TRUE(crate->rigidBodies[0]);
  ASSERT_TRUE(crate->rigidBodies[0]->isKinematic());
  // The car coming near unfreezes the prop and makes its collider solid, so that a real collision
  // can follow. That alone neither knocks it over nor pays.
  crate->EnteredTrigger(w.car);
  EXPECT_FALSE(crate->rigidBodies[0]->isKinematic());
  EXPECT_FALSE(crate->colliders[0]->isTrigger());
  // Every axis is just under the threshold, though the combined speed can be above it: with a
  // threshold of 1, three axes at 0.9 make about 1.56. The prop must still stand, so the axes are
  // judged one by one.
  crate->EnteredCollision(Hit(w.car, {t - 0.1f, -(t - 0.1f), t - 0.1f}));
  EXPECT_FALSE(crate->weightReduced);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 0);
  // Exactly the threshold, on one axis and negative: the limit itself counts and the sign does
  // not.
  crate->EnteredCollision(Hit(w.car, {0, 0, -t}));
  EXPECT_TRUE(crate->weightReduced);
  EXPECT_TRUE(crate->wasHit);
  EXPECT_EQ(crate->rigidBodies[0]->gameObject()->layer(), SpecialCollisionObject::kKnockedOverLayer);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), SpecialCollisionObject::kCoins);
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Crate0", 0), 1);
  crate->EnteredCollision(Hit(w.car, {0, 0, -2 * t}));
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), SpecialCollisionObject::kCoins) << "one prop pays once";
  // The new mass is looked for only after a few frames, unlike the flags, layer and coins, which
  // are checked straight after the hit.
  w.world.Frames(3);
  EXPECT_FLOAT_EQ(crate->rigidBodies[0]->mass(), float(crate->weightAfterCollision));
}

TEST(SpecialProps, APaidPlacementIsNotBuiltAgainAndATestDriveHitPaysNothing) {
  CollectWorld w;
  // Must be stored before the props are built, because paid placements are skipped during
  // building. Slot 0 stays empty and slot 1 still gets its crate.
  eng::PlayerPrefs::SetInt("Crate0", 1);
  SpecialModeCollisionObjects* props = Props(2);
  EXPECT_FALSE(props->specialModeCollisionObjects[0].spawnedCollisionObjects[0]);
  SpecialCollisionObject* crate = props->specialModeCollisionObjects[0].spawnedCollisionObjects[1];
  ASSERT_TRUE(crate);
  Make<TestDriveController>("TestDrive")->IsActive = true;
  // The collision alone is enough to topple the crate, without the trigger being entered first.
  crate->EnteredCollision(Hit(w.car, {0, 20, 0}));
  EXPECT_TRUE(crate->weightReduced) << "the prop still falls over";
  EXPECT_FALSE(crate->wasHit);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), 0);
  // The placement stays unpaid in the store, so a test drive does not use up its reward.
  EXPECT_EQ(eng::PlayerPrefs::GetInt("Crate1", 0), 0);
}

}  // namespace
}  // namespace offroad
