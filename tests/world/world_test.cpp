// The open world as the game loads it: the venues other subsystems build on,
// water and borders, the ground under a wheel, and the generator's output.
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "missions/missions_controller.h"
#include "ownership/venue_links.h"
#include "player_car/check_point_manager.h"
#include "world/world_files.h"
#include "platform/core/gameobject.h"
#include "platform/log/log.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/install.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/light.h"
#include "platform/render/settings.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/ui.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "world/game_time.h"
#include "world/road_network.h"
#include "world/runner_hooks.h"
#include "world/world_terrain.h"
#include "worldgen.h"

namespace offroad {
namespace {

using eng::GameObject;

// Points the asset root at the source tree, reads the scene list and then loads the scene by name.
// The root has to be set first, because other tests here aim it at a temporary directory. Either
// step that fails returns false with its reason in error, so callers assert on the result and
// print it.
bool LoadScene(const char* name, std::string* error) {
  eng::Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
  if (!eng::World::Get().LoadSceneList(error)) return false;
  return eng::World::Get().LoadSceneNow(name, error);
}

// Null stands for both no match and several matches, so a duplicated venue fails a test the same
// way as a missing one.
GameObject* One(const std::string& path) {
  auto found = eng::UI::FindObjectsByPath(path);
  return found.size() == 1 ? found[0] : nullptr;
}

// The trigger may sit on a child, so the whole subtree is searched and one trigger collider is
// enough.
bool HasTrigger(GameObject* go) {
  for (auto* c : go->GetComponentsInChildren<eng::Collider>(true))
    if (c->isTrigger()) return true;
  return false;
}

TEST(OpenWorld, GameSceneHasEveryVenueOnceWithItsTrigger) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::string error;
  ASSERT_TRUE(LoadScene("Game", &error)) << error;
  const std::string v = "BigMap/Venues/";
  struct Venue {
    const char* path;
    bool trigger;
  } venues[] = {
      {"Spawn", false},        {"Shop", true},          {"HomeGarage", true},          {"CarService", true},
      {"GasStations/GasStation0", true}, {"GasStations/GasStation1", true}, {"GasStations/GasStation2", true},
      {"RacingEntry", true},   {"Harbour", false},      {"Farm", false},               {"WaterDelivery", false},
      {"PoliceGarage", true},  {"VinnieGarage", true},  {"Story/Office", false},       {"Story/ScientistHouse", false},
      {"Story/UfoCrashSite", false}, {"Story/Lighthouse", false},
  };
  // A missing venue ends the test here because the pointer is used right after, while a missing
  // trigger is only recorded and the loop goes on. Code further down relies on this loop having
  // proved that Spawn exists.
  for (const Venue& venue : venues) {
    GameObject* go = One(v + venue.path);
    ASSERT_TRUE(go) << venue.path << " missing or not unique";
    if (venue.trigger) {
      EXPECT_TRUE(HasTrigger(go)) << venue.path << " has no trigger";
    }
  }
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(One(v + "Treasures/Treasure" + std::to_string(i))) << i;
  for (const char* s : {"HayBales", "Barrels", "Crates", "Cones"}) EXPECT_TRUE(One(v + "SpecialObjects/" + s)) << s;
  EXPECT_FALSE(One(v + "Shop/EnterPoint")->activeSelf()) << "the shop shows its entry when a car is for sale";

  // The stations the missions and the fuel rescue use, [0] near the start.
  ASSERT_TRUE(MissionsController::obj);
  // The count is asserted before entry 0 is read below; an empty list would otherwise be indexed.
  ASSERT_EQ(MissionsController::obj->gasStations.size(), 3u);
  const Vector3 spawn = One(v + "Spawn")->transform()->position();
  // The order of the list matters, not just its content: entry 0 has to be the station within 150
  // m of the spawn.
  EXPECT_LT(glm::distance(MissionsController::obj->gasStations[0]->position(), spawn), 150.0f);
  for (auto& station : MissionsController::obj->gasStations) {
    ASSERT_TRUE(station);
    // Nothing above a station stops the rescue's ray from 100 m up.
    const Vector3 p = station->position();
    eng::RaycastHit hit;
    // The ray starts 100 m above the anchor and is 200 m long, so it reaches 100 m below it and
    // still hits if the anchor is slightly under the ground. Triggers are ignored because each
    // station carries one, and the ray would otherwise be able to stop at it.
    ASSERT_TRUE(eng::Physics::Raycast(p + Vector3(0, 100, 0), Vector3(0, -1, 0), hit, 200, eng::Physics::DefaultRaycastLayers,
                                      eng::QueryTriggerInteraction::Ignore));
    // Two things are checked on the first hit: it is at the anchor's height within 0.3 m, and it
    // is ground or road. A roof would fail both.
    EXPECT_NEAR(hit.point.y, p.y, 0.3f) << station->gameObject()->name;
    EXPECT_TRUE(hit.collider->gameObject()->tag == "Terrain" || hit.collider->gameObject()->tag == "Road")
        << station->gameObject()->name << " hit " << hit.collider->gameObject()->name;
  }

  // Water volumes have their origin at the surface and reach below it only.
  auto water = GameObject::FindGameObjectsWithTag("Water");
  ASSERT_EQ(water.size(), 2u);
  for (GameObject* w : water) {
    auto* box = w->GetComponent<eng::BoxCollider>();
    ASSERT_TRUE(box && box->isTrigger());
    // Centre plus half the height is the top face in the box's own coordinates. A box 20 m deep
    // needs its centre at -10 for the sum to be 0.
    EXPECT_NEAR(box->center().y + box->size().y / 2, 0.0f, 1e-3) << w->name;
  }
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("MapBorder").size(), 4u);
  // Every prop of a kind shares its kind's one shape.
  eng::Physics::SyncTransforms();
  // The large tree count gives the shape limit below its meaning: with a shape for each tree there
  // would be over a thousand, not twenty at most.
  EXPECT_GT(GameObject::FindGameObjectsWithTag("Tree").size(), 1000u);
  EXPECT_LE(eng::Physics::SharedShapeCount(), 20u)
      << "four prop kinds, the borders and a few venue boxes (the car service's and the mission garages' paired walls)";
  ASSERT_TRUE(GameTime::obj) << "the world brings its day clock";
  // The world's sky and sun are the scene's, and the clock blends the sky.
  ASSERT_TRUE(eng::RenderSettings::skybox);
  EXPECT_TRUE(eng::RenderSettings::sun);
  EXPECT_TRUE(eng::RenderSettings::fog);
  // Thirty steps of a sixtieth of a second let the clock write its blend value into the sky
  // material before the two are compared.
  eng::World::Get().RunFor(0.5, 1.0 / 60.0);
  EXPECT_EQ(eng::RenderSettings::skybox->GetFloat("_Blend"), GameTime::obj->test);
  EXPECT_EQ(GameTime::obj->test, 1.0f) << "a fresh store starts at noon";
  ASSERT_TRUE(RoadNetwork::obj);
  EXPECT_GE(RoadNetwork::obj->all().size(), 8u);
  // The waypoints traffic follows: the spawn stands on the main street.
  const RoadNetwork::Road* road = nullptr;
  size_t index = 0;
  // Road and index are filled in by the call, and road is null until then, so failure has to end
  // the test before they are used.
  ASSERT_TRUE(RoadNetwork::obj->NearestWaypoint(spawn, road, index));
  EXPECT_EQ(road->name, "MainStreet");
  EXPECT_LT(glm::distance(road->points[index], spawn), 4.0f);
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("Road").size(), 4u) << "one collider per asphalt road";
  EXPECT_EQ(GameObject::FindGameObjectsWithTag("DirtRoad").size(), 4u);
}

TEST(OpenWorld, HeightsAndSurfacesOutsideTheMapAreTheEdges) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::string error;
  ASSERT_TRUE(LoadScene("Game", &error)) << error;
  WorldTerrain* t = WorldTerrain::obj.get();
  ASSERT_TRUE(t && t->loaded());
  // The map runs from -1024 to 1024 on both axes. The comparisons are exact because a point
  // outside has to read the edge itself, not a value extrapolated from it.
  EXPECT_EQ(t->HeightAt(5000, 0), t->HeightAt(1024, 0));
  EXPECT_EQ(t->HeightAt(-1e9f, -1e9f), t->HeightAt(-1024, -1024));
  // NaN compares false with everything, so a plain range clamp can let it through to the sample
  // index. The result only has to be finite; which height it is stays open.
  EXPECT_TRUE(std::isfinite(t->HeightAt(NAN, 0)));
  EXPECT_EQ(t->SurfaceColorAt(1e9f, 0), t->SurfaceColorAt(1023.9f, 0));
  EXPECT_LT(t->HeightAt(0, -1000), 0.0f) << "the south is sea";
  EXPECT_GT(t->HeightAt(-520, 640), 60.0f) << "the west ridge";
  EXPECT_NEAR(t->HeightAt(0, -100), 6.0f, 0.5f) << "the town is flat";
  // On a 4 by 4 texture u = 2 clamps to column 3 and v = -1 to row 0, so the index is 0 * 4 + 3 =
  // 3.
  EXPECT_EQ(GroundDetection::TexelIndex(2.0f, -1.0f, 4, 4), 3) << "uv outside the texture is clamped";
}

// A saved pose of a store or a cloud record is a place to start only on the
// map and on its ground: y = 0 in the town is under it (a NaN read as 0).
TEST(OpenWorld, ASavedPoseIsAPlaceToStartOnlyOnTheMapAndItsGround) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::string error;
  ASSERT_TRUE(LoadScene("Game", &error)) << error;
  ASSERT_TRUE(WorldTerrain::obj && WorldTerrain::obj->loaded());
  // The ground height is read from the terrain, so the cases near the ground stay valid if the
  // town's level changes a little.
  const float ground = WorldTerrain::obj->HeightAt(0, -100);
  // One pose 0.6 m above the ground is accepted. The others each break one rule: under the ground,
  // 600 m above it, beyond the map's edge, far below the ground, and a coordinate that is not a
  // number.
  struct Case {
    Vector3 p;
    bool ok;
  } cases[] = {{{0, ground + 0.6f, -100}, true},  {{0, 0, -100}, false},        {{0, ground + 600, -100}, false},
               {{3000, 20, 0}, false},            {{0, -3322, -100}, false},    {{NAN, 7, -100}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(CheckPointManager::PoseInWorld(c.p), c.ok) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

// The ground entity a wheel stands on, after the car has settled there.
std::string GroundUnder(float x, float z) {
  std::string error;
  // This helper returns a string, and googletest's fatal assertions need a void function, so a
  // failed teleport is recorded and the function carries on.
  EXPECT_TRUE(TeleportPlayerCar(x, z, error)) << error;
  eng::World::Get().RunFor(1.0, 1.0 / 60.0);
  auto* gd = eng::FindObjectOfType<GroundDetection>();
  auto* vc = eng::FindObjectOfType<VehicleController>();
  // The words returned for a missing car or missing ground match no expected entity, so the
  // caller's comparison fails and prints the reason.
  if (!gd || !vc || vc->wheels.empty()) return "no car";
  // Only the first wheel is asked, so the places passed in need the same surface under the whole
  // car. A negative index means no ground entity was found.
  const int i = gd->GetCurrentGroundEntityIndex(vc->wheels[0]->wheelController);
  return i < 0 ? "nothing" : gd->groundEntities[size_t(i)].name;
}

TEST(OpenWorld, WheelsFindRoadGrassAndSandUnderThem) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::string error;
  ASSERT_TRUE(LoadScene("OpenWorld", &error)) << error;
  auto* gd = eng::FindObjectOfType<GroundDetection>();
  ASSERT_TRUE(gd);
  // Entry 10 is read next, so the size has to be asserted first.
  ASSERT_EQ(gd->groundEntities.size(), 11u);
  EXPECT_EQ(gd->groundEntities[10].name, "Default") << "the game scene's fallback is entry 10";
  struct Case {
    float x, z;
    const char* entity;
  } cases[] = {{0, -300, "Asphalt"}, {-270, -300, "Gravel"}, {-300, 250, "Grass"}, {-350, -748, "Sand"}};
  // The same car is moved from place to place in one loaded scene, and each move is given its own
  // second to settle.
  for (const Case& c : cases) EXPECT_EQ(GroundUnder(c.x, c.z), c.entity) << c.x << ", " << c.z;
}

// Broken world files are named in one error each and leave the ground as it was.
// A number past a float's range reads as infinity: a world file holding one
// is refused like any other bad value.
TEST(OpenWorld, WorldFilesRefuseNumbersOutOfRange) {
  // The process id in the name keeps test runs at the same time from writing into each other's
  // directory.
  const auto dir = std::filesystem::temp_directory_path() / ("offroad-inf-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The largest float is about 3.4e38, so 1e39 overflows it. The first text puts it in a point and
  // the second in the width; everything else in them is valid, so the refusal can only come from
  // that number.
  const char* roads[] = {R"({"roads": [{"name": "A", "tag": "Road", "width": 6, "points": [[0, 0, 0], [1e39, 0, 0]]}]})",
                         R"({"roads": [{"name": "A", "tag": "Road", "width": 1e39, "points": [[0, 0, 0], [1, 0, 0]]}]})"};
  for (const char* text : roads) {
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the reader opens the file.
    std::ofstream(dir / "roads.json") << text;
    std::vector<RoadLine> out;
    std::string error;
    EXPECT_FALSE(ReadRoadLines((dir / "roads.json").string(), out, error)) << text;
    EXPECT_NE(error.find("road 'A'"), std::string::npos) << error;
  }
  // Each text puts the bad number in a different field. The sea level appears in the last one
  // only: it is an optional key, as the terrain that loads without it in
  // TerrainSharesOneHeightArray shows, but it is checked when present.
  const char* terrains[] = {R"({"resolution": 3, "size": 1e39, "minHeight": 0, "maxHeight": 5})",
                            R"({"resolution": 3, "size": 10, "minHeight": -1e39, "maxHeight": 5})",
                            R"({"resolution": 3, "size": 10, "minHeight": 0, "maxHeight": 1e39})",
                            R"({"resolution": 3, "size": 10, "minHeight": 0, "maxHeight": 5, "seaLevel": 1e39})"};
  for (const char* text : terrains) {
    std::ofstream(dir / "terrain.json") << text;
    TerrainInfo info;
    std::string error;
    EXPECT_FALSE(ReadTerrainInfo((dir / "terrain.json").string(), info, error)) << text;
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(OpenWorld, BadWorldFilesSayWhatIsWrong) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  const auto root = std::filesystem::temp_directory_path() / ("offroad-world-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  std::filesystem::create_directories(root / "world");
  eng::Assets::SetRoot(root.string());
  // This point has two numbers instead of three, which is the fault the first case expects. The
  // terrain sidecar below is valid, so the terrain cases fail on their samples alone.
  std::ofstream(root / "world/roads.json") << R"({"roads": [{"name": "A", "tag": "Road", "width": 6, "points": [[0, 0]]}]})";
  std::ofstream(root / "world/terrain.json") << R"({"resolution": 3, "size": 10, "minHeight": 0, "maxHeight": 5})";
  // Height samples as the game stores them: nine floats, here with one damaged.
  auto samples = [&](float bad) {
    // Resolution 3 means 3 * 3 = 9 samples of 4 bytes, the 36 bytes written below. Index 4 is the
    // middle one, so a check of only the first or last sample would miss it.
    std::vector<float> h(9, 1.0f);
    h[4] = bad;
    std::ofstream(root / "world/terrain.f32", std::ios::binary).write(reinterpret_cast<const char*>(h.data()), 36);
  };
  auto terrain = [](GameObject* go) {
    go->AddComponent<WorldTerrain>();
    go->AddComponent<eng::TerrainCollider>();
  };
  // The order of the cases matters. "cannot read" needs terrain.f32 to be absent, so it comes
  // before the cases that write the file. The height 6.5 is refused because the sidecar's maximum
  // is 5.
  struct Case {
    std::function<void()> files;
    std::function<void(GameObject*)> add;
    const char* expected;
  } cases[] = {
      {[] {}, [](GameObject* go) { go->AddComponent<RoadNetwork>(); }, "roads.json: road 'A': a point is not [x, y, z]"},
      {[] {}, [](GameObject* go) { go->AddComponent<RoadNetwork>()->roads = "../etc/roads"; },
       "'../etc/roads' must be a path below assets/"},
      {[] {}, terrain, "cannot read"},
      {[&] { std::ofstream(root / "world/terrain.f32") << "short"; }, terrain, "terrain.f32 holds 5 bytes, 9 samples need 36"},
      {[&] { samples(std::nanf("")); }, terrain, "terrain.f32: a height is outside the sidecar's range"},
      {[&] { samples(6.5f); }, terrain, "terrain.f32: a height is outside the sidecar's range"},
  };
  for (const Case& c : cases) {
    c.files();
    eng::Log::Capture cap;
    GameObject* go = GameObject::Create("World");
    // The object stays inactive while it is put together, so a case can still set a field such as
    // the roads path after adding the component. Loading starts at activation, which is why the
    // log capture is already open by then.
    go->SetActive(false);
    c.add(go);
    go->SetActive(true);
    EXPECT_TRUE(cap.Contains(c.expected, eng::LogLevel::Error)) << c.expected;
    // A refused file has to leave the component usable: not loaded, but still answering height
    // queries. The object was never moved, so its own height is 0.
    if (auto* t = go->GetComponent<WorldTerrain>()) {
      EXPECT_FALSE(t->loaded());
      EXPECT_EQ(t->HeightAt(3, 3), 0.0f) << "unloaded ground reads the object's height";
    }
    if (auto* rn = go->GetComponent<RoadNetwork>()) EXPECT_TRUE(rn->all().empty());
    // The frame after the destruction lets the old object go before the next case creates its own
    // World.
    eng::Destroy(go);
    sw.Frames(1);
  }
  std::filesystem::remove_all(root);
}

// The game reads the ground as raw samples; the 16-bit image stays the form a
// person looks at. Both must be the same ground, to the last bit.
TEST(OpenWorld, HeightSamplesAreTheHeightImage) {
  const std::string world = std::string(OFFROAD_SOURCE_DIR) + "/assets/world/";
  TerrainInfo info;
  std::string error;
  ASSERT_TRUE(ReadTerrainInfo(world + "terrain.json", info, error)) << error;
  const int res = info.resolution;
  std::vector<float> raw;
  ASSERT_TRUE(eng::ReadFloatsLE(world + "terrain.f32", size_t(res) * size_t(res), raw, error)) << error;
  auto img = eng::LoadPng16(world + "terrain.png", 1, &error);
  ASSERT_TRUE(img) << error;
  ASSERT_EQ(img->width, res);
  // Maps the image's 0 to 65535 onto the sidecar's range: a pixel of 0 gives the minimum height
  // and 65535 the maximum.
  const float scale = (info.maxHeight - info.minHeight) / 65535.0f;
  size_t differ = 0;
  for (int iz = 0; iz < res; ++iz)  // the image's top row is the north edge
    for (int ix = 0; ix < res; ++ix) {
      // Sample row 0 is the south edge and image row 0 the north, so row iz is read from image row
      // res - 1 - iz. The arithmetic has to stay in float and in this order, since regrouping it
      // could change the last bit and fail the comparison below.
      const float png = info.minHeight + float(img->data16[size_t(res - 1 - iz) * size_t(res) + size_t(ix)]) * scale;
      // Comparing bit patterns is stricter than comparing floats, which would take 0 and -0 as
      // equal. The differences are counted, so a stale file gives one failure instead of one for
      // each sample.
      differ += std::bit_cast<uint32_t>(png) != std::bit_cast<uint32_t>(raw[size_t(iz) * size_t(res) + size_t(ix)]);
    }
  EXPECT_EQ(differ, 0u);
}

// One array of heights: what the world reads, what the collider holds, what
// the physics shape and a ray see.
TEST(OpenWorld, TerrainSharesOneHeightArray) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  const auto root = std::filesystem::temp_directory_path() / ("offroad-heights-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  std::filesystem::create_directories(root / "world");
  eng::Assets::SetRoot(root.string());
  std::ofstream(root / "world/terrain.json") << R"({"resolution": 3, "size": 10, "minHeight": 0, "maxHeight": 5})";
  // Rows run north and columns east, so each height is its column plus its row. Three samples over
  // 10 m are 5 m apart, which makes the ground one flat slope of height x / 5 + z / 5.
  const float h[9] = {0, 1, 2, 1, 2, 3, 2, 3, 4};  // rises to the north-east
  std::ofstream(root / "world/terrain.f32", std::ios::binary).write(reinterpret_cast<const char*>(h), sizeof h);
  GameObject* go = GameObject::Create("World");
  go->SetActive(false);
  auto* wt = go->AddComponent<WorldTerrain>();
  auto* tc = go->AddComponent<eng::TerrainCollider>();
  go->SetActive(true);
  sw.Frames(2);
  ASSERT_TRUE(wt->loaded());
  EXPECT_FLOAT_EQ(wt->HeightAt(10, 0), 2.0f);
  // Between the samples: 7 / 5 + 6 / 5 = 1.4 + 1.2 = 2.6. On a flat slope it makes no difference
  // how a cell is split into triangles, so the physics ray below has to find the same height.
  EXPECT_FLOAT_EQ(wt->HeightAt(7, 6), 2.6f);
  // Equal addresses prove that no copy was made; equal contents would not.
  EXPECT_EQ(tc->EffectiveHeights().data(), tc->heights().data()) << "the collider uses the grid it was given";
  EXPECT_GE(tc->SharedEffectiveHeights().use_count(), 4) << "the world, the collider and the shape share one array";
  eng::RaycastHit hit;
  ASSERT_TRUE(eng::Physics::Raycast({7, 20, 6}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 2.6f, 1e-4f);
  eng::Destroy(go);
  sw.Frames(1);
  std::filesystem::remove_all(root);
}

TEST(OpenWorld, GeneratorReproducesTheCommittedFiles) {
  const std::string assets = std::string(OFFROAD_SOURCE_DIR) + "/assets/";
  std::string layout, error;
  ASSERT_TRUE(eng::ReadFileBytes(assets + "world/layout.json", layout));
  worldgen::Files files;
  ASSERT_TRUE(worldgen::Generate(layout, files, error)) << error;
  // The loop below would pass on an empty result, so a minimum number of files is required first.
  ASSERT_GT(files.size(), 8u);
  for (const auto& [rel, bytes] : files) {
    std::string committed;
    ASSERT_TRUE(eng::ReadFileBytes(assets + rel, committed)) << rel << " is not committed";
    // Compared byte for byte, so a change to the layout or the generator needs its regenerated
    // files committed with it. The comparison is made inside the expectation to keep whole files
    // out of the failure message.
    EXPECT_TRUE(committed == bytes) << rel << " differs from a fresh run of worldgen";
  }
  // A layout that lacks nearly everything has to be refused with a message, not filled in with
  // defaults.
  EXPECT_FALSE(worldgen::Generate("{\"seed\": 1}", files, error));
  EXPECT_FALSE(error.empty());
}

// The free tow puts the car at a station on its wheels, not into the ground
// the station's anchor marks: it stays where it was put, on all four wheels.
TEST(OpenWorld, TowedCarStandsOnTheGroundAtEachStation) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  std::string error;
  ASSERT_TRUE(LoadScene("OpenWorld", &error)) << error;
  auto* vc = eng::FindObjectOfType<VehicleController>();
  ASSERT_TRUE(vc);
  // The car comes to rest at its start first, so motion left from loading does not count against
  // the first station.
  sw.Seconds(1.0);
  for (const char* s : {"GasStation0", "GasStation1", "GasStation2"}) {
    SCOPED_TRACE(s);
    GameObject* station = One(std::string("BigMap/Venues/GasStations/") + s);
    ASSERT_TRUE(station);
    venue::PlaceCarOnGround(vc->gameObject(), *station->transform());
    // Read before any frame runs, so this is the spot the car was put at and the base for the
    // drift measured below.
    const eng::Vector3 placed = vc->transform()->position();
    EXPECT_GT(placed.y, station->transform()->position().y + 0.3f) << "lifted clear of the ground";
    float fastest = 0;
    // Three seconds at 60 steps a second. The peak speed is kept because a car thrown up by the
    // ground could be at rest again by the end.
    for (int i = 0; i < 180; ++i) {
      sw.Frames(1, 1.0 / 60.0);
      fastest = std::max(fastest, eng::Vec3::Magnitude(vc->body()->velocity()));
    }
    const eng::Vector3 now = vc->transform()->position();
    // Only horizontal distance counts, since the car is placed above the ground and has to sink
    // onto its wheels.
    EXPECT_LT(std::hypot(now.x - placed.x, now.z - placed.z), 0.2f) << "rolled away";
    EXPECT_LT(fastest, 2.0f) << "bounced";
    EXPECT_EQ(vc->groundedCount, 4);
  }
}

// The drivability check names each way a car gets stuck or drowned, on the
// committed world with one fault put in at a time; the generator refuses a
// layout whose banks it would leave too steep to climb.
TEST(OpenWorld, GeneratorRefusesAWorldACarCannotDrive) {
  const std::string assets = std::string(OFFROAD_SOURCE_DIR) + "/assets/";
  std::string layout, error;
  ASSERT_TRUE(eng::ReadFileBytes(assets + "world/layout.json", layout));
  worldgen::Files files;
  worldgen::DriveWorld world;
  // The last argument also hands out the generated world in the form the drivability check reads.
  ASSERT_TRUE(worldgen::Generate(layout, files, error, &world)) << error;
  // The unchanged world has to be free of faults, otherwise a message found below might not come
  // from the fault put in.
  EXPECT_TRUE(worldgen::CheckDrivable(world).empty());

  // The return type is spelled out as a reference because a deduced one would return a copy, and
  // the cases would then edit a road that is thrown away. An unknown name records a failure and
  // returns the first road, so the function still has something to return.
  auto road = [](worldgen::DriveWorld& w, const std::string& name) -> worldgen::DriveWorld::Road& {
    for (auto& r : w.roads)
      if (r.name == name) return r;
    ADD_FAILURE() << "no road " << name;
    return w.roads.front();
  };
  // Ground cells within [from, to] metres of (x, z) raised by `by`.
  auto raise = [](worldgen::DriveWorld& w, float x, float z, float from, float to, float by) {
    for (int iz = 0; iz < w.res; ++iz)
      for (int ix = 0; ix < w.res; ++ix) {
        // A cell's position is the origin plus its index times the cell size on each axis, and the
        // distance is taken on the flat. With a from above zero the middle keeps its height, so
        // the raised cells form a ring wall around it.
        const float d = std::hypot(w.origin + float(ix) * w.cell - x, w.origin + float(iz) * w.cell - z);
        if (d >= from && d <= to) w.heights[size_t(iz) * size_t(w.res) + size_t(ix)] += by;
      }
  };
  // Each case damages the world in one way and names text the check has to report. The expected
  // text may be only the start of a message, as for the lookout and the lake road, where the rest
  // is left open.
  struct Case {
    const char* fault;
    std::function<void(worldgen::DriveWorld&)> put;
    const char* expected;
  } cases[] = {
      {"a pad between walls at the crash site", [&](auto& w) { raise(w, -330, 630, 3.5f, 9, 10); },
       "no room to turn at CrashSite (-330.0, 630.0)"},
      {"a cutting at the hill lookout", [&](auto& w) { raise(w, 150, 420, 5, 9, 15); }, "no room to turn at HillLookout"},
      {"a wall beside the hill track",
       [&](auto& w) {
         // The walls start 4.5 m from this sample, outside the 3 m named in the message. The slope
         // is still found near the road because the wall follows a circle around one point while
         // the track runs on through it.
         const auto p = road(w, "HillTrack").samples[40];
         raise(w, p.x, p.z, 4.5f, 6, 4);
       },
       "road HillTrack: the ground within 3 m of it is steeper than 45 degrees"},
      {"a main-street sample under the ground", [&](auto& w) { road(w, "MainStreet").samples[90].y -= 0.63f; },
       "road MainStreet: its surface lies up to 0.63 m under the ground at 1 samples"},
      {"the road to the lake under its water",
       [&](auto& w) {
         // Only the samples near the lake are lowered; the rest of the road keeps its height.
         for (auto& p : road(w, "EastRoad").samples)
           if (p.x > 455 && p.z > 195) p.y = 4.53f;
       },
       "road EastRoad dips to 4.53 m at"},
      {"a drive that stops short", [&](auto& w) {
         // The end moves 10 m along one axis, and the message reports exactly 10.00 m, so the
         // undamaged drive ends at its anchor.
         for (auto& d : w.drives)
           if (d.venue == "Story/Office") d.end.z += 10;
       },
       "the drive to Story/Office stops 10.00 m short of its anchor (20.0, -185.0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // Each case works on its own copy, so faults do not add up from one case to the next.
    worldgen::DriveWorld w = world;
    c.put(w);
    std::vector<std::string> faults = worldgen::CheckDrivable(w);
    std::string all;
    // One change can cause several faults, so they are joined and searched for the expected one;
    // additional ones do not fail the case.
    for (const auto& f : faults) all += f + "\n";
    EXPECT_NE(all.find(c.expected), std::string::npos) << all;
  }

  // Banks left as steep as the hills make them.
  auto j = nlohmann::json::parse(layout);
  // Only this value of the committed layout changes, so the refusal comes from the banks. It has
  // to come from the generator itself, without a separate call to the drivability check.
  j["bankSlope"] = 1000;
  EXPECT_FALSE(worldgen::Generate(j.dump(), files, error));
  EXPECT_NE(error.find("steeper than 45 degrees"), std::string::npos) << error;
}

}  // namespace
}  // namespace offroad
