#pragma once
// A small car on a small ground, built as a scene file so every object exists
// before any hook runs, as it does in the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/install.h"
#include "platform/testing/scoped_world.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/vehicle_host.h"
#include "vehicle/wheel_controller.h"
#include "vehicle/wheel_ray_pass.h"

namespace offroad::testing {

using nlohmann::json;

struct CarSpec {
  float mass = 1500;
  float drag = 0;
  bool singleRay = false;
  bool withController = true;  // false: body and wheels only
  bool engineOn = true;
  float maxPower = 150;
  bool flatPower = false;
  float minRPM = 600;
  float maxRPM = 5000;
  bool turbo = true;
  std::string transmissionType = "AutomaticSequential";
  int gear = 0;
  std::vector<float> forwardGears{8, 5.5f, 4, 3, 2.2f, 1.7f, 1.3f};
  float frontAntiRoll = 0, rearAntiRoll = 0;
  bool abs = false, tcs = false;
  float maxLength = 0.3f;
  // Ground: "flat", "slope" (20 degrees, falling along +z), "kerb" (10 cm at
  // z = 6), "bumps" (a 100 m height grid of half-metre cells, 5 cm sine bumps)
  std::string ground = "flat";
  eng::Vector3 position{0, 0.66f, 0};
  eng::Vector3 euler{0, 0, 0};
  // Wheel visuals tagged "Wheel" with a mesh holder each, as damage expects.
  bool wheelMeshes = false;
  json controllerFields = json::object();  // merged into the VehicleController entry
  json extraChildren = json::array();      // more objects below the car
  std::vector<std::pair<std::string, std::string>> files;  // asset path -> contents
  VehicleHost* host = nullptr;  // the game around the car from the load on
};

inline json WheelJson(int id, const char* name, float x, float z, int visual, const CarSpec& s) {
  return {{"id", id},
          {"name", name},
          {"layer", 8},
          {"transform", {{"position", {x, 0.0, z}}}},
          {"components",
           {{{"type", "WheelController"},
             {"wheel", {{"visual", "@" + std::to_string(visual)}}},
             {"spring", {{"maxLength", s.maxLength}}},
             {"scanIgnoreLayers", 260},
             {"singleRay", s.singleRay}}}}};
}

inline json CarScene(const CarSpec& s) {
  json objs = json::array();
  if (s.ground == "slope") {
    // Top face through the origin, falling 20 degrees along +z.
    objs.push_back({{"id", 2}, {"name", "Ground"}, {"tag", "Tarmac"},
                    {"transform", {{"rotation", {20, 0, 0}}, {"position", {0, -0.5 * std::cos(0.349066), -0.5 * std::sin(0.349066)}}}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {60, 1, 200}}}}}});
  } else if (s.ground == "bumps") {
    objs.push_back({{"id", 2}, {"name", "Ground"}, {"tag", "Tarmac"}, {"transform", {{"position", {-50, 0, -50}}}},
                    {"components", {{{"type", "TerrainCollider"}, {"width", 100}, {"depth", 100}, {"resolution", 201},
                                     {"generator", "Sine"}, {"amplitude", 0.05}, {"wavelength", 4}}}}});
  } else {
    // A flat height grid: rays meet its triangles exactly, where a ray
    // against a large box comes back a few millimetres off from step to step.
    objs.push_back({{"id", 2}, {"name", "Ground"}, {"tag", "Tarmac"}, {"transform", {{"position", {-200, 0, -100}}}},
                    {"components", {{{"type", "TerrainCollider"}, {"width", 400}, {"depth", 2000}, {"resolution", 2},
                                     {"generator", "Flat"}}}}});
  }
  if (s.ground == "kerb")
    objs.push_back({{"id", 3}, {"name", "Kerb"}, {"tag", "Tarmac"}, {"transform", {{"position", {0, 0.05, 6.25}}}},
                    {"components", {{{"type", "BoxCollider"}, {"size", {20, 0.1, 0.5}}}}}});
  json car = {{"id", 10}, {"name", "Car"}, {"tag", "Vehicle"}, {"layer", 8},
              {"transform", {{"position", {s.position.x, s.position.y, s.position.z}},
                             {"rotation", {s.euler.x, s.euler.y, s.euler.z}}}}};
  json comps = json::array();
  comps.push_back({{"type", "Rigidbody"}, {"mass", s.mass}, {"drag", s.drag}, {"angularDrag", 0.05}});
  comps.push_back({{"type", "BoxCollider"}, {"center", {0, 0.35, 0}}, {"size", {1.8, 0.7, 4.2}}});
  // A centre of mass near the axles, as a car's is (the body box alone would
  // put it a metre up and roll the car over below the tyres' grip).
  comps.push_back({{"type", "CenterOfMass"}, {"centerOfMassOffset", {0, -0.45, 0}}});
  if (s.withController) {
    json engine = {{"maxPower", s.maxPower}, {"minRPM", s.minRPM}, {"maxRPM", s.maxRPM}, {"runOnEnable", s.engineOn},
                   {"forcedInduction", {{"useForcedInduction", s.turbo}}}};
    if (s.flatPower) engine["powerCurve"] = json::array({json::array({0, 1, 0, 0}), json::array({1, 1, 0, 0})});
    json axles = json::array();
    axles.push_back({{"leftWheel", {{"wheelController", "@11"}}},
                     {"rightWheel", {{"wheelController", "@12"}}},
                     {"geometry", {{"steerCoefficient", 1}, {"antiRollBarForce", s.frontAntiRoll}}}});
    axles.push_back({{"leftWheel", {{"wheelController", "@13"}}},
                     {"rightWheel", {{"wheelController", "@14"}}},
                     {"geometry", {{"antiRollBarForce", s.rearAntiRoll}}},
                     {"handbrakeCoefficient", 1}});
    json vc = {{"type", "VehicleController"},
               {"engine", engine},
               {"transmission", {{"transmissionType", s.transmissionType}, {"forwardGears", s.forwardGears},
                                 {"gear", s.gear}}},
               {"axles", axles},
               {"drivingAssists", {{"abs", {{"enabled", s.abs}}}, {"tcs", {{"enabled", s.tcs}}}}}};
    vc.update(s.controllerFields);
    comps.push_back(vc);
  }
  car["components"] = comps;
  car["children"] = json::array({WheelJson(11, "FL", -0.85f, 1.4f, 21, s), WheelJson(12, "FR", 0.85f, 1.4f, 22, s),
                                 WheelJson(13, "RL", -0.85f, -1.4f, 23, s), WheelJson(14, "RR", 0.85f, -1.4f, 24, s),
                                 {{"id", 21}, {"name", "VFL"}, {"layer", 8}, {"transform", {{"position", {-0.85, -0.25, 1.4}}}}},
                                 {{"id", 22}, {"name", "VFR"}, {"layer", 8}, {"transform", {{"position", {0.85, -0.25, 1.4}}}}},
                                 {{"id", 23}, {"name", "VRL"}, {"layer", 8}, {"transform", {{"position", {-0.85, -0.25, -1.4}}}}},
                                 {{"id", 24}, {"name", "VRR"}, {"layer", 8}, {"transform", {{"position", {0.85, -0.25, -1.4}}}}}});
  if (s.wheelMeshes) {
    for (json& child : car["children"]) {
      if (child["id"].get<int>() < 21) continue;
      child["tag"] = "Wheel";
      child["components"] = json::array({{{"type", "MeshFilter"}}});
    }
  }
  for (const json& extra : s.extraChildren) car["children"].push_back(extra);
  objs.push_back(car);
  // The scene's ground detection serves this car; index 6 is the fallback.
  json entities = json::array({{{"name", "Tarmac"}, {"tags", {"Tarmac"}}, {"frictionPresetEnum", "TarmacDry"}}});
  for (const char* n : {"Gravel", "Grass", "Sand", "Snow", "Ice"})
    entities.push_back({{"name", n}, {"tags", {n}}, {"frictionPresetEnum", n}});
  entities.push_back({{"name", "Default"}, {"frictionPresetEnum", "Generic"}});
  json gd = {{"type", "GroundDetection"}, {"groundEntities", entities}};
  if (s.withController) gd["vc"] = "@10";
  objs.push_back({{"id", 40}, {"name", "GroundDetection"}, {"components", {gd}}});
  return {{"objects", objs}};
}

// One test's world with the car loaded.
class CarWorld {
 public:
  explicit CarWorld(const CarSpec& spec) {
    eng::Time::fixedDeltaTime = 0.017f;
    root_ = std::filesystem::temp_directory_path() /
            ("offroad-veh-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root_ / "scenes");
    std::ofstream(root_ / "scenes" / "Car.json") << CarScene(spec).dump();
    for (const auto& [path, text] : spec.files) {
      std::filesystem::create_directories((root_ / path).parent_path());
      std::ofstream(root_ / path) << text;
    }
    std::filesystem::copy_file(OFFROAD_SOURCE_DIR "/assets/layers.json", root_ / "layers.json",
                               std::filesystem::copy_options::overwrite_existing);
    eng::Assets::SetRoot(root_.string());
    if (spec.host) VehicleHost::current = spec.host;
    std::string err;
    loaded = eng::World::Get().LoadSceneNow("Car", &err);
    EXPECT_TRUE(loaded) << err;
    if (!loaded) return;
    go = eng::GameObject::Find("Car");
    rb = go->GetComponent<eng::Rigidbody>();
    vc = go->GetComponent<VehicleController>();
    const char* names[] = {"FL", "FR", "RL", "RR"};
    for (int i = 0; i < 4; ++i) wc[i] = go->transform()->Find(names[i])->gameObject()->GetComponent<WheelController>();
  }
  ~CarWorld() {
    eng::World::Get().Reset();
    std::filesystem::remove_all(root_);
  }
  void Frames(int n) { sw.Frames(n); }
  void Seconds(float s) { sw.Frames(int(s / eng::Time::fixedDeltaTime + 0.5f)); }
  float Speed() const { return eng::Vec3::Magnitude(rb->velocity()); }

  // Physics and the wheels' ray pass, as the game runs them.
  eng::testing::ScopedWorld sw{InstallDriving};
  std::filesystem::path root_;
  bool loaded = false;
  eng::GameObject* go = nullptr;
  eng::Rigidbody* rb = nullptr;
  VehicleController* vc = nullptr;
  WheelController* wc[4] = {};
};

}  // namespace offroad::testing
