// The vehicle changer: which listed car is driven.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "vehicle/vehicle_changer.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
namespace {

// Each test gets its own asset root in the temp directory, holding a generated scene with three
// cars from one template and a VehicleChanger. SetUp loads it and keeps the cars in the order A,
// B, C, so a test can switch cars through the changer and compare the flags from Active() with
// that order. The pointers in cars are raw: once a test destroys a car, its entry must not be read
// again.
class Changer : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / ("offroad-changer-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "scenes");
    // Creating the link fails if the name already exists, so a leftover from an earlier run has to
    // go first. remove_all deletes a symlink itself and does not follow it into the source assets.
    std::filesystem::remove_all(root_ / "resources");
    std::filesystem::create_directory_symlink(OFFROAD_SOURCE_DIR "/assets/resources", root_ / "resources");
    std::filesystem::copy_file(OFFROAD_SOURCE_DIR "/assets/layers.json", root_ / "layers.json",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of this statement, so the scene is fully written
    // before LoadSceneNow reads it.
    std::ofstream(root_ / "scenes" / "Three.json") << R"({"objects": [
      {"id": 1, "name": "Ground", "components": [{"type": "BoxCollider", "size": [100, 1, 100]}],
       "transform": {"position": [0, -0.5, 0]}},
      {"id": 2, "name": "Changer", "components": [{"type": "VehicleChanger"}]},
      {"id": 10, "name": "A", "template": "Vehicles/OffRoader", "transform": {"position": [0, 0.7, 0]}},
      {"id": 11, "name": "B", "template": "Vehicles/OffRoader", "transform": {"position": [10, 0.7, 0]}},
      {"id": 12, "name": "C", "template": "Vehicles/OffRoader", "transform": {"position": [20, 0.7, 0]}}
    ]})";
    eng::Assets::SetRoot(root_.string());
    std::string err;
    ASSERT_TRUE(eng::World::Get().LoadSceneNow("Three", &err)) << err;
    sw.Frames(2);
    changer = eng::GameObject::Find("Changer")->GetComponent<VehicleChanger>();
    for (const char* n : {"A", "B", "C"}) cars.push_back(eng::GameObject::Find(n)->GetComponent<VehicleController>());
  }
  void TearDown() override {
    // The world lets go of the scene before the files under its asset root are deleted.
    eng::World::Get().Reset();
    std::filesystem::remove_all(root_);
  }
  std::vector<bool> Active() const {
    std::vector<bool> a;
    for (auto* c : cars) a.push_back(c->active);
    return a;
  }
  // Constructed with the fixture, so physics is installed before SetUp loads the scene.
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::filesystem::path root_;
  VehicleChanger* changer = nullptr;
  std::vector<VehicleController*> cars;
};

TEST_F(Changer, SwitchesTheDrivenCar) {
  changer->FindVehicles();
  ASSERT_EQ(changer->vehicles.size(), 3u);
  changer->ChangeVehicle(5);
  EXPECT_EQ(changer->currentIndex, 0) << "past the end falls back to the first";
  EXPECT_EQ(Active(), (std::vector<bool>{true, false, false}));
  changer->NextVehicle();
  EXPECT_EQ(Active(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(changer->ActiveVehicleController(), cars[1]);
  changer->ChangeVehicle(-1);
  EXPECT_EQ(changer->currentIndex, 0) << "a negative index falls back to the first too";
  changer->ChangeVehicle(cars[2]);
  EXPECT_EQ(Active(), (std::vector<bool>{false, false, true}));
  // The driven car is C at x = 20, but the search starts from B at x = 10, so B's own car is
  // nearest.
  EXPECT_EQ(changer->NearestVehicleFrom(*eng::GameObject::Find("B")), cars[1]);

  changer->SetDeactivateAll(true);
  EXPECT_EQ(changer->ActiveVehicleController(), nullptr);
  changer->DeactivateAllExceptActive();
  EXPECT_EQ(Active(), (std::vector<bool>{false, false, false}));
  changer->SetDeactivateAll(false);

  // With A gone the list closes up to B, C, so index 0 now means cars[1].
  eng::World::Get().DestroyImmediate(cars[0]->gameObject());
  changer->ChangeVehicle(0);
  EXPECT_EQ(changer->vehicles.size(), 2u) << "destroyed cars leave the list";
  EXPECT_EQ(changer->CurrentVehicle(), cars[1]);
}

// A listed car whose object is deactivated leaves the list at the next
// search, and comes back once active again (at the end).
TEST_F(Changer, FindVehiclesDropsInactiveCars) {
  changer->FindVehicles();
  ASSERT_EQ(changer->vehicles.size(), 3u);
  cars[1]->gameObject()->SetActive(false);
  changer->FindVehicles();
  ASSERT_EQ(changer->vehicles.size(), 2u);
  EXPECT_EQ(changer->vehicles[0].get(), cars[0]);
  EXPECT_EQ(changer->vehicles[1].get(), cars[2]);
  cars[1]->gameObject()->SetActive(true);
  // B lost its place when it was dropped, so the order is now A, C, B.
  changer->FindVehicles();
  ASSERT_EQ(changer->vehicles.size(), 3u);
  EXPECT_EQ(changer->vehicles[2].get(), cars[1]);

  // A trailer is never listed.
  changer->vehicles.clear();
  // The list was just emptied, so the search rebuilds it without A as B, C; the earlier order
  // would have had C before B.
  cars[0]->trailer.isTrailer = true;
  changer->FindVehicles();
  ASSERT_EQ(changer->vehicles.size(), 2u);
  EXPECT_EQ(changer->vehicles[0].get(), cars[1]);
}

}  // namespace
}  // namespace offroad
