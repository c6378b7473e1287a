// What the car's root carries for the rest of the game: paint targets,
// colliders, the audio object and the last collision, the way up from any
// part of the car to its root, and the damage a hit leaves on a wheel.
#include <gtest/gtest.h>

#include "car_fixture.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "vehicle/utility.h"
#include "vehicle/vehicle_host.h"

namespace offroad {
namespace {

using testing::CarSpec;
using testing::CarWorld;
using testing::json;

class PaintHost : public VehicleHost {
 public:
  explicit PaintHost(bool dontPaint) : dontPaint_(dontPaint) {}
  bool DontPaint() const override { return dontPaint_; }
  void ApplySavedPaint(VehicleController& vc) override { painted.push_back(&vc); }
  std::vector<VehicleController*> painted;

 private:
  bool dontPaint_;
};

CarSpec PaintedCar() {
  CarSpec s;
  s.files = {{"resources/Materials/Body.mat.json", R"({"colors": {"_BaseColor": [0.8, 0.1, 0.1]}})"},
             {"resources/Materials/Glass.mat.json", R"({"colors": {"_BaseColor": [0.2, 0.2, 0.2, 0.5]}})"}};
  s.extraChildren = json::array(
      {{{"id", 50}, {"name", "Shell"}, {"components", {{{"type", "MeshRenderer"},
          {"materials", {"Materials/Glass", "Materials/Body", "Materials/Body"}}}}}},
       {{"id", 51}, {"name", "Windows"}, {"components", {{{"type", "MeshRenderer"}, {"materials", {"Materials/Glass"}}}}}},
       {{"id", 52}, {"name", "Audio"}}});
  s.controllerFields = {{"audioSourceObject", "@52"},
                        {"carBodyMaterial", "Materials/Body"},
                        {"glassMaterial", "Materials/Glass"},
                        {"colorizeType", "FindMaterial"},
                        {"coloredRenderers", {"@50", "@51"}},
                        {"glassRenderers", {{{"glassRenderer", "@51"}, {"glassMaterialId", 0}}}},
                        {"Colliders", {"@10"}}};
  return s;
}

TEST(VehicleController, CarriesPaintTargetsCollidersAndAudioObject) {
  PaintHost host(false);
  CarSpec s = PaintedCar();
  s.host = &host;
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  VehicleController& vc = *w.vc;
  EXPECT_EQ(host.painted, std::vector<VehicleController*>{&vc}) << "painted once, when created";
  ASSERT_NE(vc.carBodyMaterial, nullptr);
  EXPECT_EQ(vc.colorizeType, ColorizeType::FindMaterial);
  EXPECT_EQ(vc.coloredRenderersMaterialIndexes, (std::vector<int32_t>{2, 999})) << "the last body slot; 999 for none";
  ASSERT_EQ(vc.glassRenderers.size(), 1u);
  EXPECT_EQ(vc.glassRenderers[0].glassRenderer->gameObject()->name, "Windows");
  ASSERT_EQ(vc.Colliders.size(), 1u);
  EXPECT_EQ(vc.Colliders[0].get(), w.go);
  ASSERT_NE(vc.audioSourceObject, nullptr);
  EXPECT_EQ(vc.audioSourceObject->name, "Audio");
  VehicleHost::current = nullptr;

  // A shop preview car takes no paint.
  PaintHost preview(true);
  s.host = &preview;
  CarWorld w2(s);
  ASSERT_TRUE(w2.loaded);
  EXPECT_TRUE(preview.painted.empty());
  VehicleHost::current = nullptr;
}

TEST(VehicleController, KeepsTheLastCollisionWhileItLasts) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  w.Frames(1);
  VehicleController& vc = *w.vc;
  EXPECT_EQ(vc.CollisionInfo(), nullptr);
  eng::Collision c;
  c.gameObject = eng::GameObject::Find("Ground");
  c.id = 5;
  c.contacts.push_back(eng::ContactPoint{{1, 0, 2}});
  vc.OnCollisionEnter(c);
  ASSERT_NE(vc.CollisionInfo(), nullptr);
  EXPECT_EQ(vc.CollisionInfo()->id, 5u);
  EXPECT_EQ(vc.CollisionState(), VehicleCollisionState::Enter);
  c.id = 6;
  vc.OnCollisionStay(c);
  EXPECT_EQ(vc.CollisionInfo()->id, 6u);
  EXPECT_EQ(vc.CollisionInfo()->gameObject, c.gameObject);
  vc.OnCollisionExit(c);
  EXPECT_EQ(vc.CollisionInfo(), nullptr);
  EXPECT_EQ(vc.CollisionState(), VehicleCollisionState::None);
}

TEST(Utility, FindRootVehicleWalksUpToTheCar) {
  CarWorld w(CarSpec{});
  ASSERT_TRUE(w.loaded);
  EXPECT_EQ(Utility::FindRootVehicle(w.go->transform()), w.vc);
  EXPECT_EQ(Utility::FindRootVehicle(w.wc[1]->transform()), w.vc);
  eng::Transform* rim = w.wc[1]->transform()->Find("RimCollider");
  ASSERT_NE(rim, nullptr);
  EXPECT_EQ(Utility::FindRootVehicle(rim), w.vc) << "two levels down";
  EXPECT_EQ(Utility::FindRootVehicle(eng::GameObject::Find("Ground")->transform()), nullptr);
  EXPECT_EQ(Utility::FindRootVehicle(nullptr), nullptr);
}

// A hit near a wheel counts on the car and on that wheel: each of the car's
// wheel meshes adds the hit to every wheel within 1.2 tyre radii of the mean
// contact point, so with four wheel meshes the wheel takes it four times. The
// damaged steering offset |lock| x wheel damage / allowed damage x the
// wheel's direction then acts.
TEST(DamageHandler, HitNearAWheelBendsItsSteering) {
  CarSpec s;
  s.wheelMeshes = true;
  s.extraChildren = json::array({{{"id", 60}, {"name", "BodyMesh"}, {"components", {{{"type", "MeshFilter"}}}}}});
  s.controllerFields = {{"damage", {{"enabled", true}, {"performanceDegradation", true}, {"allowedDamage", 1000}}}};
  CarWorld w(s);
  ASSERT_TRUE(w.loaded);
  w.Frames(2);
  VehicleController& vc = *w.vc;
  ASSERT_EQ(vc.damage.deformableMeshFilters.size(), 5u) << "four wheel meshes and the body";
  ASSERT_EQ(vc.damage.originalMeshes.size(), 5u);

  const eng::Vector3 flVisual = w.wc[0]->Visual()->transform()->position();
  eng::Collision c;
  c.gameObject = eng::GameObject::Find("Ground");
  c.id = 9;
  c.contacts = {eng::ContactPoint{flVisual + eng::Vector3(-0.3f, 0, 0)}, eng::ContactPoint{flVisual + eng::Vector3(-0.1f, 0, 0.2f)}};
  vc.acceleration = eng::Vector3(0, 0, -40);
  vc.OnCollisionStay(c);
  EXPECT_FLOAT_EQ(vc.damage.damage, 80) << "the collision step and the event each count it";
  const float wheelDamage[4] = {4 * 40, 0, 0, 0};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(vc.wheels[size_t(k)]->damage, wheelDamage[k]) << "wheel " << k;
  ASSERT_EQ(vc.damage.collisionEvents.size(), 1u);
  EXPECT_EQ(vc.damage.collisionEvents.back().deformationQueue.size(), 1u) << "the body mesh is dented";
  EXPECT_NEAR(eng::Vec3::Distance(vc.damage.collisionEvents.back().point, flVisual + eng::Vector3(-0.2f, 0, 0.1f)), 0, 1e-5f);

  // Standing still (lock 30 degrees), wheels straight: the damaged wheel
  // steers by 30 x 160 / 1000 x its direction, the others not at all.
  vc.forwardVelocity = 0;
  vc.input.SetHorizontal(0);
  vc.steering.Steer();
  for (int k = 0; k < 4; ++k) {
    const float expected = k == 0 ? 30.0f * 0.16f * vc.wheels[0]->damageSteerDirection : 0.0f;
    EXPECT_NEAR(vc.wheels[size_t(k)]->SteerAngle(), expected, 1e-5f) << "wheel " << k;
  }
}

}  // namespace
}  // namespace offroad
