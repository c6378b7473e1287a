// Rigid bodies, colliders, queries, contacts and joints on the real Bullet world.
#include <gtest/gtest.h>

#include <limits>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/alloc_counter.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

constexpr float kDt = 0.02f;

class PhysicsTest : public ::testing::Test {
 protected:
  testing::ScopedWorld sw{InstallPhysics};

  GameObject* StaticBox(const std::string& name, Vector3 pos, Vector3 size, int layer = 0) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
  }
  Rigidbody* DynamicBox(const std::string& name, Vector3 pos, Vector3 size, float mass = 1) {
    GameObject* go = StaticBox(name, pos, size);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
  Rigidbody* DynamicSphere(const std::string& name, Vector3 pos, float radius, float mass = 1) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetMass(mass);
    return rb;
  }
};

// Records contact hooks as "<owner>:<hook>:<other object>".
class ContactLog : public Behaviour {
 public:
  std::vector<std::string>* log = nullptr;
  std::vector<Collision> collisions;
  void Add(const char* what, Collider* other) {
    log->push_back(gameObject()->name + ":" + what + ":" + (other ? other->gameObject()->name : "null"));
  }
  void OnTriggerEnter(Collider* c) override { Add("TriggerEnter", c); }
  void OnTriggerStay(Collider* c) override { Add("TriggerStay", c); }
  void OnTriggerExit(Collider* c) override { Add("TriggerExit", c); }
  void OnCollisionEnter(const Collision& c) override {
    Add("CollisionEnter", c.collider);
    collisions.push_back(c);
  }
  void OnCollisionStay(const Collision& c) override {
    Add("CollisionStay", c.collider);
    collisions.push_back(c);
  }
  void OnCollisionExit(const Collision& c) override {
    Add("CollisionExit", c.collider);
    collisions.push_back(c);
  }
};

std::vector<std::string> Without(const std::vector<std::string>& log, const std::string& hook) {
  std::vector<std::string> out;
  for (auto& s : log)
    if (s.find(hook) == std::string::npos) out.push_back(s);
  return out;
}

// ---------------------------------------------------------------------------
// Integration

TEST_F(PhysicsTest, FreeFallFollowsSemiImplicitEuler) {
  Rigidbody* rb = DynamicSphere("ball", {0, 100, 0}, 0.5f);
  rb->SetAngularDrag(0);
  const int n = 50;
  sw.Frames(n);
  // v_n = g n dt; y_n = y0 + g dt^2 n (n + 1) / 2.
  EXPECT_NEAR(rb->velocity().y, -9.81f * kDt * n, 1e-3f);
  EXPECT_NEAR(rb->transform()->position().y, 100 - 9.81f * kDt * kDt * n * (n + 1) / 2, 2e-3f);
  EXPECT_NEAR(rb->position().y, rb->transform()->position().y, 1e-5f);

  Physics::gravity = Vector3(0, 0, 0);
  Vector3 v = rb->velocity();
  sw.Frames(3);
  EXPECT_NEAR(rb->velocity().y, v.y, 1e-5f);
}

TEST_F(PhysicsTest, DampingIsOneOverOnePlusDragTimesDt) {
  Physics::gravity = Vector3(0, 0, 0);
  for (float d : {0.5f, 5.0f, 50.0f}) {
    Rigidbody* rb = DynamicSphere("ball", {0, 0, 0}, 0.5f);
    rb->SetDrag(d);
    rb->SetAngularDrag(d);
    rb->SetMaxAngularVelocity(100);
    rb->SetVelocity({10, 0, 0});
    rb->SetAngularVelocity({0, 5, 0});
    sw.Frames(10);
    const float k = std::pow(1.0f + d * kDt, -10.0f);
    EXPECT_NEAR(rb->velocity().x, 10 * k, 1e-4f) << "drag " << d;
    EXPECT_NEAR(rb->angularVelocity().y, 5 * k, 1e-4f) << "angularDrag " << d;
    World::Get().DestroyImmediate(rb->gameObject());
  }
}

TEST_F(PhysicsTest, AngularSpeedIsCappedAtMaxAngularVelocity) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* rb = DynamicSphere("ball", {0, 0, 0}, 0.5f);
  rb->SetAngularDrag(0);
  rb->SetMaxAngularVelocity(10);
  rb->AddTorque({0, 1000, 0}, ForceMode::VelocityChange);
  sw.Frames(1);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 10, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesActInTheNextStepOnlyAndClear) {
  Physics::gravity = Vector3(0, 0, 0);
  struct Case {
    ForceMode mode;
    float expectedDv;  // for 10 units on a 2 kg body over one 0.02 s step
  } cases[] = {{ForceMode::Force, 10 / 2.0f * kDt},
               {ForceMode::Acceleration, 10 * kDt},
               {ForceMode::Impulse, 10 / 2.0f},
               {ForceMode::VelocityChange, 10}};
  for (const Case& c : cases) {
    Rigidbody* rb = DynamicSphere("ball", {0, 0, 0}, 0.5f, 2);
    rb->AddForce({10, 0, 0}, c.mode);
    EXPECT_EQ(rb->velocity().x, 0) << "applies in the step, not at once";
    sw.Frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-5f) << int(c.mode);
    sw.Frames(1);
    EXPECT_NEAR(rb->velocity().x, c.expectedDv, 1e-5f) << "cleared after the step " << int(c.mode);
    World::Get().DestroyImmediate(rb->gameObject());
  }
}

TEST_F(PhysicsTest, TorqueModesAndRelativeTorque) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* rb = DynamicBox("box", {0, 0, 0}, {1, 1, 1}, 6);  // I = m/6 = 1 about every axis
  rb->SetAngularDrag(0);
  rb->SetMaxAngularVelocity(100);
  EXPECT_NEAR(rb->inertiaTensor().y, 1.0f, 1e-4f);
  rb->AddTorque({0, 2, 0}, ForceMode::Impulse);
  sw.Frames(1);
  EXPECT_NEAR(rb->angularVelocity().y, 2, 1e-4f);
  // A local torque as an angular acceleration ignores the inertia.
  rb->SetAngularVelocity({0, 0, 0});
  rb->transform()->SetRotation(Quat::AngleAxis(90, {0, 1, 0}));  // local +x is world -z
  rb->AddRelativeTorque({3, 0, 0}, ForceMode::Acceleration);
  sw.Frames(1);
  EXPECT_NEAR(rb->angularVelocity().z, -3 * kDt, 1e-4f);
}

TEST_F(PhysicsTest, PointVelocityOfASpinningBody) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* rb = DynamicSphere("spinner", {5, 0, 0}, 0.5f);
  rb->SetAngularDrag(0);
  rb->SetVelocity({0, 1, 0});
  rb->SetAngularVelocity({0, 2, 0});
  // Positive spin about up turns forward towards right.
  Vector3 v = rb->GetPointVelocity({5, 0, 1});
  EXPECT_NEAR(v.x, 2, 1e-5f);
  EXPECT_NEAR(v.y, 1, 1e-5f);
  EXPECT_NEAR(v.z, 0, 1e-5f);
  sw.Frames(10);  // and the body turns the same way
  EXPECT_GT((rb->transform()->rotation() * Vector3(0, 0, 1)).x, 0.3f);
}

TEST_F(PhysicsTest, CentreOfMassOffsetChangesTheRotationResponse) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* rb = DynamicBox("car", {0, 1, 0}, {2, 1, 4}, 1000);
  rb->SetAngularDrag(0);
  EXPECT_NEAR(glm::length(rb->centerOfMass()), 0, 1e-5f);
  rb->AddForceAtPosition({0, 1000, 0}, rb->transform()->position(), ForceMode::Impulse);
  sw.Frames(1);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-5f);

  rb->SetVelocity({0, 0, 0});
  const Vector3 before = rb->transform()->position();
  rb->SetCenterOfMass({0, 0, -1});  // towards the back
  sw.Frames(1);
  EXPECT_NEAR(glm::distance(rb->transform()->position(), before), 0, 1e-5f)
      << "setting the centre of mass does not move the object";
  EXPECT_NEAR(rb->worldCenterOfMass().z, -1, 1e-5f);
  rb->AddForceAtPosition({0, 1000, 0}, rb->transform()->position(), ForceMode::Impulse);
  sw.Frames(1);
  // Lifted ahead of the centre of mass: the nose rises (negative rotation about x).
  EXPECT_LT(rb->angularVelocity().x, -0.1f);
  EXPECT_NEAR(rb->GetPointVelocity(rb->worldCenterOfMass()).y, 1, 1e-3f);
  rb->ResetCenterOfMass();
  EXPECT_NEAR(glm::length(rb->centerOfMass()), 0, 1e-5f);
}

TEST_F(PhysicsTest, FreezeConstraintsHoldWorldAxes) {
  Rigidbody* rb = DynamicSphere("ball", {0, 10, 0}, 0.5f);
  rb->SetConstraints(kFreezePositionY | kFreezeRotation);
  rb->AddForce({5, 0, 0}, ForceMode::VelocityChange);
  rb->AddTorque({1, 1, 1}, ForceMode::VelocityChange);
  sw.Frames(10);
  EXPECT_NEAR(rb->transform()->position().y, 10, 1e-5f);
  EXPECT_GT(rb->transform()->position().x, 0.5f);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 0, 1e-6f);
}

// ---------------------------------------------------------------------------
// Contacts, resting and sleep

TEST_F(PhysicsTest, BoxRestsOnBoxThenSleepsAndWakesOnForce) {
  StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10});
  Rigidbody* rb = DynamicBox("crate", {0, 2, 0}, {1, 1, 1});
  sw.Seconds(2.0, kDt);
  EXPECT_NEAR(rb->transform()->position().y, 0.5f, 0.02f);
  EXPECT_LT(glm::length(rb->velocity()), 0.05f);
  sw.Seconds(3.0, kDt);
  EXPECT_TRUE(rb->IsSleeping());
  const Vector3 rest = rb->transform()->position();
  rb->AddForce({0, 0, 200});
  EXPECT_FALSE(rb->IsSleeping()) << "any applied force wakes the body";
  sw.Frames(5);
  EXPECT_GT(rb->transform()->position().z, rest.z + 0.01f);
  rb->Sleep();
  EXPECT_TRUE(rb->IsSleeping());
  rb->WakeUp();
  EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsTest, CollisionEnterCarriesRelativeVelocityContactsAndAStableId) {
  std::vector<std::string> log;
  GameObject* ground = StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10});
  auto* gl = ground->AddComponent<ContactLog>();
  gl->log = &log;
  gl->SetEnabled(false);  // contact hooks reach disabled components too
  Rigidbody* ball = DynamicSphere("ball", {0, 0.6f, 0}, 0.5f);
  ball->SetVelocity({0, -5, 0});
  auto* bl = ball->gameObject()->AddComponent<ContactLog>();
  bl->log = &log;
  sw.Frames(3);
  ASSERT_FALSE(bl->collisions.empty());
  const Collision enter = bl->collisions.front();
  EXPECT_EQ(log.front(), "ground:CollisionEnter:ball");
  EXPECT_EQ(log[1], "ball:CollisionEnter:ground");
  EXPECT_EQ(enter.collider, ground->GetComponent<BoxCollider>());
  EXPECT_EQ(enter.rigidbody, nullptr);
  EXPECT_EQ(enter.gameObject, ground);
  EXPECT_GT(enter.relativeVelocity.y, 4.5f);  // the ground seen from the falling ball
  ASSERT_GT(enter.contactCount(), 0);
  EXPECT_NEAR(enter.GetContact(0).normal.y, 1, 1e-3f);  // from the other towards this
  EXPECT_EQ(enter.GetContact(0).thisCollider, ball->GetComponent<SphereCollider>());
  EXPECT_GT(enter.impulse.y, 0);
  EXPECT_NE(enter.id, 0u);
  EXPECT_LT(gl->collisions.front().relativeVelocity.y, -4.5f);
  EXPECT_EQ(gl->collisions.front().id, enter.id);

  // Lifted away: exit, same id.
  ball->SetPosition({0, 5, 0});
  ball->SetVelocity({0, 0, 0});
  Physics::gravity = Vector3(0, 0, 0);
  sw.Frames(1);
  ASSERT_EQ(bl->collisions.back().contactCount(), 0);
  EXPECT_EQ(log.back(), "ball:CollisionExit:ground");
  EXPECT_EQ(bl->collisions.back().id, enter.id);
  for (const Collision& c : bl->collisions) EXPECT_EQ(c.id, enter.id);
}

TEST_F(PhysicsTest, TriggerEnterStayExitInOrderAndExitOnDisable) {
  std::vector<std::string> log;
  Physics::gravity = Vector3(0, 0, 0);
  GameObject* zone = StaticBox("zone", {0, 0, 5}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactLog>()->log = &log;
  Rigidbody* car = DynamicSphere("car", {0, 0, 0}, 0.4f);
  car->gameObject()->AddComponent<ContactLog>()->log = &log;
  car->SetVelocity({0, 0, 10});
  sw.Frames(60);
  std::vector<std::string> edges = Without(log, "Stay");
  EXPECT_EQ(edges, (std::vector<std::string>{"zone:TriggerEnter:car", "car:TriggerEnter:zone", "zone:TriggerExit:car",
                                             "car:TriggerExit:zone"}));
  // Stays only between enter and exit.
  size_t enter = std::find(log.begin(), log.end(), "zone:TriggerEnter:car") - log.begin();
  size_t exit = std::find(log.begin(), log.end(), "zone:TriggerExit:car") - log.begin();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].find("Stay") != std::string::npos) {
      EXPECT_TRUE(i > enter && i < exit) << log[i];
    }
  EXPECT_GT(log.size(), 6u);

  // Created inside, then disabled while inside: enter, then exit at once.
  log.clear();
  Rigidbody* parked = DynamicSphere("parked", {0, 0, 5}, 0.4f);
  parked->gameObject()->AddComponent<ContactLog>()->log = &log;
  sw.Frames(1);
  EXPECT_EQ(Without(log, "Stay"), (std::vector<std::string>{"zone:TriggerEnter:parked", "parked:TriggerEnter:zone"}));
  log.clear();
  parked->GetComponent<SphereCollider>()->SetEnabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"zone:TriggerExit:parked", "parked:TriggerExit:zone"}));
  log.clear();
  sw.Frames(2);
  EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsTest, KinematicAndTransformMovedTriggersFire) {
  std::vector<std::string> log;
  GameObject* zone = StaticBox("zone", {20, 0, 0}, {2, 2, 2});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactLog>()->log = &log;
  // A kinematic body teleported into the zone.
  Rigidbody* kin = DynamicBox("kin", {0, 0, 0}, {1, 1, 1});
  kin->SetIsKinematic(true);
  sw.Frames(1);
  kin->transform()->SetPosition({20, 0, 0});
  sw.Frames(1);
  EXPECT_EQ(Without(log, "Stay"), (std::vector<std::string>{"zone:TriggerEnter:kin"}));
  // A bare trigger moved by its transform against the static trigger volume.
  log.clear();
  GameObject* player = StaticBox("player", {-20, 0, 0}, {1, 1, 1});
  player->GetComponent<BoxCollider>()->SetIsTrigger(true);
  sw.Frames(1);
  player->transform()->SetPosition({20.5f, 0, 0});
  sw.Frames(1);
  EXPECT_EQ(Without(log, "Stay"), (std::vector<std::string>{"zone:TriggerEnter:player"}));
}

// A venue puts a car somewhere by turning it kinematic for the move: a body
// that turns kinematic and back inside a trigger stays in it (no second
// enter), and one moved out that way leaves it.
TEST_F(PhysicsTest, ABodyTurnedKinematicForATeleportKeepsItsTriggerAndLeavesIt) {
  std::vector<std::string> log;
  Physics::gravity = Vector3(0, 0, 0);
  GameObject* zone = StaticBox("zone", {0, 0, 0}, {4, 4, 4});
  zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
  zone->AddComponent<ContactLog>()->log = &log;
  Rigidbody* car = DynamicBox("car", {0, 0, 0}, {1, 1, 1});
  auto teleport = [&](Vector3 to) {
    car->SetIsKinematic(true);
    car->transform()->SetPosition(to);
    car->SetIsKinematic(false);
    Physics::SyncTransforms();
  };
  sw.Frames(2);
  EXPECT_EQ(Without(log, "Stay"), (std::vector<std::string>{"zone:TriggerEnter:car"}));
  log.clear();
  teleport({0.5f, 0, 0});
  sw.Frames(2);
  EXPECT_EQ(Without(log, "Stay"), (std::vector<std::string>{})) << "moved within the zone";
  teleport({30, 0, 0});
  sw.Frames(2);
  EXPECT_EQ(Without(log, "Stay"), (std::vector<std::string>{"zone:TriggerExit:car"}));
}

TEST_F(PhysicsTest, IgnoredLayerPairsPassThrough) {
  StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10}, 9);
  Rigidbody* rb = DynamicBox("crate", {0, 1, 0}, {1, 1, 1});
  rb->gameObject()->SetLayer(8);
  Physics::IgnoreLayerCollision(8, 9);
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
  sw.Seconds(1.0, kDt);
  EXPECT_LT(rb->transform()->position().y, -1.0f);
}

TEST_F(PhysicsTest, CollisionMatrixLoadsFromTheLayersFile) {
  std::string dir = ::testing::TempDir();
  std::string file = dir + "/layers_phys.json";
  {
    FILE* f = fopen(file.c_str(), "w");
    fputs(R"({"layers": ["Default"], "collision": {"ignore": [["Default", 27], [24, 27]]}})", f);
    fclose(f);
  }
  std::string err;
  ASSERT_TRUE(Physics::LoadCollisionMatrix(file, &err)) << err;
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 27));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(27, 24));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(0, 24));
  EXPECT_TRUE(Physics::LoadCollisionMatrix(dir + "/absent.json", &err)) << "the section is optional";
  {
    FILE* f = fopen(file.c_str(), "w");
    fputs(R"({"collision": {"ignore": [["NoSuchLayer", 3]]}})", f);
    fclose(f);
  }
  EXPECT_FALSE(Physics::LoadCollisionMatrix(file, &err));
  EXPECT_NE(err.find("NoSuchLayer"), std::string::npos);
}

// Counts contact hooks without allocating, for the allocation test below.
class BounceCount : public Behaviour {
 public:
  int enters = 0, exits = 0;
  void OnCollisionEnter(const Collision&) override { ++enters; }
  void OnCollisionExit(const Collision&) override { ++exits; }
};

// Balls bouncing for good: every bounce ends a contact and begins another,
// and the broadphase drops each ball's pair with the ground while it is up
// and makes it again on the way down. Once warm, none of that allocates.
TEST_F(PhysicsTest, PairsThatBeginAndEndAllocateNothingOnceWarm) {
  PhysicMaterial lively;
  lively.bounciness = 1;
  lively.bounceCombine = PhysicMaterialCombine::Maximum;
  StaticBox("ground", {0, -0.5f, 0}, {40, 1, 40})->GetComponent<BoxCollider>()->SetMaterial(lively);
  std::vector<BounceCount*> counts;
  for (int i = 0; i < 6; ++i) {
    Rigidbody* ball = DynamicSphere("ball" + std::to_string(i), {3.0f * float(i), 2.0f, 0}, 0.5f);
    ball->gameObject()->GetComponent<SphereCollider>()->SetMaterial(lively);
    counts.push_back(ball->gameObject()->AddComponent<BounceCount>());
  }
  sw.Seconds(4.0, kDt);
  int enters = 0, exits = 0;
  for (BounceCount* c : counts) enters -= c->enters, exits -= c->exits;
  alloc_counter::Scope scope;
  sw.Seconds(4.0, kDt);
  const long long allocations = scope.Stop();
  for (BounceCount* c : counts) enters += c->enters, exits += c->exits;
  ASSERT_GT(enters, 12) << "the balls keep bouncing";
  ASSERT_GT(exits, 12);
  EXPECT_EQ(allocations, 0);
}

// ---------------------------------------------------------------------------
// Queries

TEST_F(PhysicsTest, RaycastHonoursMasksTriggersAndStartsInside) {
  GameObject* ground = StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10});
  GameObject* roof = StaticBox("roof", {0, 5, 0}, {2, 1, 2}, 8);
  GameObject* water = StaticBox("water", {0, 2, 0}, {2, 1, 2}, 4);
  water->GetComponent<BoxCollider>()->SetIsTrigger(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject(), roof);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  EXPECT_EQ(hit.transform, roof->transform());

  const int32_t noRoof = ~(1 << 8);
  struct Case {
    QueryTriggerInteraction q;
    bool global;
    const char* expected;
  } cases[] = {{QueryTriggerInteraction::Collide, false, "water"},
               {QueryTriggerInteraction::Ignore, true, "ground"},
               {QueryTriggerInteraction::UseGlobal, true, "water"},
               {QueryTriggerInteraction::UseGlobal, false, "ground"}};
  for (const Case& c : cases) {
    Physics::queriesHitTriggers = c.global;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, noRoof, c.q));
    EXPECT_EQ(hit.collider->gameObject()->name, c.expected) << int(c.q) << " " << c.global;
  }
  Physics::queriesHitTriggers = true;
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 4.0f)) << "short of the roof";
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 100, 1 << 30));
  // From inside the roof: the roof is not hit, what lies beyond is.
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 100, Physics::AllLayers, QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject(), ground);
  // All along the ray, nearest first.
  auto all = Physics::RaycastAll({0, 10, 0}, {0, -1, 0});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider->gameObject(), roof);
  EXPECT_EQ(all[1].collider->gameObject(), water);
  EXPECT_EQ(all[2].collider->gameObject(), ground);
}

TEST_F(PhysicsTest, WheelRaysSkipTheirOwnBodyByLayer) {
  StaticBox("ground", {0, -0.5f, 0}, {20, 1, 20});
  constexpr int kCarLayer = 12;
  Rigidbody* car = DynamicBox("car", {0, 1, 0}, {2, 0.5f, 4});
  car->gameObject()->SetLayer(kCarLayer);
  car->SetIsKinematic(true);
  GameObject* rim = GameObject::Create("RimCollider", car->transform());
  rim->SetLayer(Physics::kIgnoreRaycastLayer);
  rim->transform()->SetLocalPosition({1, -0.5f, 1.5f});
  rim->AddComponent<SphereCollider>()->SetRadius(0.3f);
  EXPECT_EQ(rim->GetComponent<SphereCollider>()->attachedRigidbody(), car);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({1, 2, 1.5f}, {0, -1, 0}, hit, 10, Physics::AllLayers));
  EXPECT_EQ(hit.collider->gameObject(), car->gameObject());
  EXPECT_EQ(hit.rigidbody, car);
  const int32_t wheelMask = ~((1 << kCarLayer) | (1 << Physics::kIgnoreRaycastLayer));
  ASSERT_TRUE(Physics::Raycast({1, 2, 1.5f}, {0, -1, 0}, hit, 10, wheelMask));
  EXPECT_EQ(hit.collider->gameObject()->name, "ground");
  EXPECT_EQ(hit.rigidbody, nullptr);
  // Without the body's layer in the mask but with layer 2: the rim is hit.
  ASSERT_TRUE(Physics::Raycast({1, 2, 1.5f}, {0, -1, 0}, hit, 10, ~(1 << kCarLayer)));
  EXPECT_EQ(hit.collider->gameObject(), rim);
}

TEST_F(PhysicsTest, MeshHitsGiveTriangleAndTextureCoordinateFrontFacesOnly) {
  GameObject* go = GameObject::Create("quad");
  go->transform()->SetPosition({10, 0, 0});
  auto* mc = go->AddComponent<MeshCollider>();
  // A 4 x 4 quad in the xz plane, uv over it, wound clockwise seen from above.
  mc->SetMesh({{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}}, {0, 1, 2, 0, 2, 3}, {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({11, 5, 3}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.triangleIndex, 0);
  EXPECT_NEAR(hit.textureCoord.x, 0.25f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.75f, 1e-4f);
  EXPECT_NEAR(hit.normal.y, 1, 1e-4f);
  ASSERT_TRUE(Physics::Raycast({13, 5, 1}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.triangleIndex, 1);
  EXPECT_NEAR(hit.textureCoord.x, 0.75f, 1e-4f);
  EXPECT_NEAR(hit.textureCoord.y, 0.25f, 1e-4f);
  EXPECT_FALSE(Physics::Raycast({11, -5, 3}, {0, 1, 0}, hit)) << "back face";
  Physics::queriesHitBackfaces = true;
  EXPECT_TRUE(Physics::Raycast({11, -5, 3}, {0, 1, 0}, hit));
  Physics::queriesHitBackfaces = false;
  // Bad data: an index past the vertices loses nothing and hits nothing.
  auto* bad = GameObject::Create("bad")->AddComponent<MeshCollider>();
  bad->SetMesh({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 7});
  EXPECT_FALSE(Physics::Raycast({0.2f, 5, 0.2f}, {0, -1, 0}, hit));
}

TEST_F(PhysicsTest, HeightfieldHitsMatchTheGridAndGiveUv) {
  GameObject* go = GameObject::Create("terrain");
  go->transform()->SetPosition({-50, 0, -50});
  auto* tc = go->AddComponent<TerrainCollider>();
  // 3 x 3 samples over 100 x 100 m: a ridge along x = 0.
  ASSERT_TRUE(tc->SetHeights(100, 100, 3, {0, 4, 0, 0, 4, 0, 0, 4, 0}));
  RaycastHit hit;
  for (Vector3 p : {Vector3(0, 50, 0), Vector3(-25, 50, 10), Vector3(25, 50, -30)}) {
    ASSERT_TRUE(Physics::Raycast(p, {0, -1, 0}, hit)) << p.x;
    EXPECT_NEAR(hit.point.y, tc->SampleHeight(p), 1e-3f) << p.x;
    EXPECT_NEAR(hit.textureCoord.x, (p.x + 50) / 100, 1e-4f);
    EXPECT_NEAR(hit.textureCoord.y, (p.z + 50) / 100, 1e-4f);
    EXPECT_EQ(hit.collider, tc);
  }
  EXPECT_NEAR(tc->SampleHeight({0, 0, 0}), 4, 1e-5f);
  EXPECT_NEAR(tc->SampleHeight({-25, 0, 0}), 2, 1e-5f);
  EXPECT_FALSE(Physics::Raycast({0, -10, 0}, {0, 1, 0}, hit)) << "from below";
  EXPECT_FALSE(tc->SetHeights(100, 100, 3, {1, 2, 3})) << "wrong count is refused";
  // A grid holding a sample that is not a number (or is infinite) is not
  // built at all: Bullet would give rays and contacts through it no meaning.
  for (float bad : {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()}) {
    Log::Capture cap;
    ASSERT_TRUE(tc->SetHeights(100, 100, 3, {0, 4, 0, 0, bad, 0, 0, 4, 0}));
    EXPECT_FALSE(Physics::Raycast({-25, 50, 10}, {0, -1, 0}, hit)) << bad;
    EXPECT_TRUE(cap.Contains("a height is not a finite number", LogLevel::Error)) << bad;
  }

  auto* gen = GameObject::Create("gen")->AddComponent<TerrainCollider>();
  gen->transform()->SetPosition({200, 0, 0});
  gen->SetHeights(40, 40, 41, std::vector<float>(41 * 41, 0.0f));
  gen->SetGenerator(TerrainGenerator::Sine, 1, 20);  // heights given win over a generator
  ASSERT_TRUE(Physics::Raycast({205, 10, 5}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 0, 1e-3f);
}

TEST_F(PhysicsTest, BatchMatchesSingleRays) {
  GameObject* go = GameObject::Create("terrain");
  auto* tc = go->AddComponent<TerrainCollider>();
  tc->SetGenerator(TerrainGenerator::Sine, 2, 25);
  ASSERT_TRUE(tc->SetHeights(50, 50, 51, [] {
    std::vector<float> h(51 * 51);
    for (size_t i = 0; i < h.size(); ++i) h[i] = std::sin(float(i) * 0.1f);
    return h;
  }()));
  std::vector<RaycastCommand> cmds;
  for (int i = 0; i < 20; ++i) cmds.push_back({{1.0f + i * 2.3f, 10, 3.0f + i * 1.7f}, {0, -1, 0}, 30});
  cmds.push_back({{-10, 10, -10}, {0, -1, 0}, 30});  // off the terrain
  std::vector<RaycastHit> results(cmds.size());
  Physics::RaycastBatch(cmds, results).Complete();
  for (size_t i = 0; i < cmds.size(); ++i) {
    RaycastHit single;
    bool hit = Physics::Raycast(cmds[i].from, cmds[i].direction, single, cmds[i].distance);
    ASSERT_EQ(bool(results[i]), hit) << i;
    if (hit) {
      EXPECT_EQ(results[i].point, single.point) << i;
    }
  }
  EXPECT_FALSE(results.back());
}

// A batch cast on many threads gives what one thread gives, to the bit: the
// grouped rays of a few "cars" over a terrain, boxes, a hull and a body.
TEST_F(PhysicsTest, GroupedBatchOnManyWorkersMatchesOneWorkerBitForBit) {
  auto* tc = GameObject::Create("terrain")->AddComponent<TerrainCollider>();
  tc->transform()->SetPosition({-40, 0, -40});
  ASSERT_TRUE(tc->SetHeights(80, 80, 41, [] {
    std::vector<float> h(41 * 41);
    for (size_t i = 0; i < h.size(); ++i) h[i] = 0.5f * std::sin(float(i) * 0.37f);
    return h;
  }()));
  for (int i = 0; i < 6; ++i) StaticBox("box" + std::to_string(i), {-20.0f + 7 * i, 1, 4.0f * (i % 3)}, {3, 2, 3});
  GameObject* hull = GameObject::Create("hull");
  hull->transform()->SetPosition({5, 1.5f, -10});
  auto* mc = hull->AddComponent<MeshCollider>();
  mc->SetConvex(true);
  mc->SetMesh({{-1, 0, -1}, {1, 0, -1}, {0, 2, 0}, {-1, 0, 1}, {1, 0, 1}}, {});
  DynamicBox("body", {-5, 2, -5}, {2, 1, 4});
  Physics::SyncTransforms();

  std::vector<RaycastCommand> cmds;
  std::vector<uint32_t> groups;
  // Enough rays that every worker asked for takes part.
  for (int car = 0; car < 120; ++car) {
    const Vector3 at(-30.0f + 1.5f * float(car % 40), 4, -20.0f + float(car % 7) * 5 + 0.9f * float(car / 40));
    for (int k = 0; k < 24; ++k)
      cmds.push_back({at + Vector3(0.3f * float(k % 4), 0, 0.4f * float(k / 4)), {0.05f * float(k % 3), -1, 0}, 8,
                      Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, k % 2 == 0});
    groups.push_back(24);
  }
  auto cast = [&](int workers) {
    Physics::SetQueryWorkers(workers);
    std::vector<RaycastHit> out(cmds.size());
    Physics::RaycastGroups(cmds, groups, out);
    return out;
  };
  const std::vector<RaycastHit> one = cast(1), many = cast(6);
  Physics::SetQueryWorkers(1);
  int hits = 0;
  for (size_t i = 0; i < cmds.size(); ++i) {
    ASSERT_EQ(one[i].collider, many[i].collider) << i;
    EXPECT_EQ(std::memcmp(&one[i].point, &many[i].point, sizeof(Vector3)), 0) << i;
    EXPECT_EQ(std::memcmp(&one[i].normal, &many[i].normal, sizeof(Vector3)), 0) << i;
    EXPECT_EQ(std::memcmp(&one[i].distance, &many[i].distance, sizeof(float)), 0) << i;
    EXPECT_EQ(one[i].textureCoord, many[i].textureCoord) << i;
    hits += bool(one[i]);
    // And what a single ray gives.
    RaycastHit single;
    Physics::Raycast(cmds[i].from, cmds[i].direction, single, cmds[i].distance, cmds[i].layerMask,
                     QueryTriggerInteraction::Ignore);
    ASSERT_EQ(single.collider, one[i].collider) << i;
    EXPECT_EQ(single.point, one[i].point) << i;
  }
  EXPECT_GT(hits, int(cmds.size()) / 2);
}

// Two colliders hit at the same distance: the first made wins, whatever the
// order of the broadphase trees.
TEST_F(PhysicsTest, EqualHitDistancesGoToTheLowerColliderId) {
  GameObject* first = StaticBox("first", {0, 0, 0}, {2, 2, 2});
  GameObject* second = StaticBox("second", {0, 0, 0}, {2, 2, 2});
  GameObject* third = StaticBox("third", {0.5f, 0, 0}, {2, 2, 2});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0.2f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject(), first);
  EXPECT_NEAR(hit.distance, 4, 1e-5f);
  // A ray into the box face is exact (no iterative cast).
  ASSERT_TRUE(Physics::Raycast({-5, 0.3f, 0.1f}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.distance, 4.0f);
  EXPECT_EQ(hit.normal, Vector3(-1, 0, 0));
  (void)second;
  (void)third;
}

TEST_F(PhysicsTest, SphereCastAndOverlaps) {
  GameObject* ground = StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10});
  Rigidbody* ball = DynamicSphere("ball", {3, 1, 0}, 0.5f);
  ball->SetIsKinematic(true);
  RaycastHit hit;
  ASSERT_TRUE(Physics::SphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, hit, 10));
  EXPECT_NEAR(hit.distance, 4.5f, 0.02f);
  EXPECT_EQ(hit.collider->gameObject(), ground);
  ASSERT_TRUE(Physics::SphereCast({3, 5, 0}, 0.25f, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.rigidbody, ball);
  EXPECT_NEAR(hit.distance, 5 - 1.5f - 0.25f, 0.02f);

  auto near = Physics::OverlapSphere({2.6f, 0.4f, 0}, 0.3f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0], ball->GetComponent<SphereCollider>());
  EXPECT_TRUE(Physics::CheckSphere({0, 0.1f, 0}, 0.2f));
  EXPECT_FALSE(Physics::CheckSphere({0, 3, 0}, 0.2f));
  EXPECT_FALSE(Physics::CheckSphere({0, 0.1f, 0}, 0.2f, ~1));
}

// ---------------------------------------------------------------------------
// Sync and lifecycle

TEST_F(PhysicsTest, TransformsMovedByCodeReachQueriesAndSyncTransforms) {
  GameObject* wall = StaticBox("wall", {0, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  wall->transform()->SetPosition({0, 0, 10});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);

  Physics::autoSyncTransforms = false;
  wall->transform()->SetPosition({0, 0, 20});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f) << "not synced yet";
  Physics::SyncTransforms();
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);

  // A dynamic body teleported by its transform keeps falling from there.
  Rigidbody* rb = DynamicSphere("ball", {0, 50, 0}, 0.5f);
  sw.Frames(5);
  rb->transform()->SetPosition({100, 50, 0});
  sw.Frames(1);
  EXPECT_NEAR(rb->transform()->position().x, 100, 1e-4f);
  EXPECT_LT(rb->transform()->position().y, 50);
  EXPECT_LT(rb->velocity().y, -0.9f);
}

// A body's own reads wait for the sync only when something that changes
// them moved: its transform or a parent's, a parent link, a scale. What
// moves inside it (a car's rims, every step) waits for the step or a query.
TEST_F(PhysicsTest, ABodysReadsSeeWhatCodeChangedAndAStaticMovedByCodeIsMetWhereItNowIs) {
  Physics::gravity = Vector3(0, 0, 0);
  GameObject* rig = GameObject::Create("rig");
  Rigidbody* rb = DynamicBox("body", {0, 0, 0}, {1, 1, 1}, 2);
  rb->transform()->SetParent(rig->transform());
  GameObject* pod = GameObject::Create("pod", rb->transform());
  pod->transform()->SetLocalPosition({0, 0, 2});
  pod->AddComponent<BoxCollider>();
  EXPECT_NEAR(rb->worldCenterOfMass().z, 1, 1e-4f);  // two equal boxes
  sw.Frames(1);

  rig->transform()->SetPosition({10, 0, 0});  // a parent of the body
  EXPECT_NEAR(rb->worldCenterOfMass().x, 10, 1e-4f);
  EXPECT_NEAR(rb->position().x, 10, 1e-4f);
  pod->transform()->SetLocalScale({2, 2, 2});  // eight times the volume
  EXPECT_NEAR(rb->centerOfMass().z, 2 * 8.0f / 9.0f, 1e-3f);
  pod->transform()->SetParent(nullptr);  // leaves the body
  EXPECT_NEAR(rb->centerOfMass().z, 0, 1e-4f);

  // A static box, asleep in the broadphase, moved by code under a falling
  // ball: the ball lands on it there.
  Physics::gravity = Vector3(0, -9.81f, 0);
  GameObject* ledge = StaticBox("ledge", {50, 0, 0}, {4, 1, 4});
  sw.Frames(10);
  Rigidbody* ball = DynamicSphere("ball", {-30, 3, 0}, 0.5f);
  ledge->transform()->SetPosition({-30, 0, 0});
  sw.Frames(120);
  EXPECT_NEAR(ball->position().y, 1.0f, 0.05f) << "resting on the moved ledge";
}

// A ray that cannot see a layer lets a body's children on it wait; a later
// query that can, a body read or the step finds them where code put them,
// and one destroyed while waiting is simply gone.
TEST_F(PhysicsTest, ChildMovesOnLayersARayCannotSeeWaitAndAreThereForTheNextThatCan) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* rb = DynamicBox("body", {0, 0, 0}, {1, 1, 1});
  GameObject* pod = GameObject::Create("pod", rb->transform());
  pod->SetLayer(5);
  pod->AddComponent<BoxCollider>();
  pod->transform()->SetLocalPosition({0, 0, 3});
  const int32_t bodyOnly = 1 << 0, podOnly = 1 << 5;
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit, 10, podOnly));
  sw.Frames(1);

  pod->transform()->SetLocalPosition({0, 0, 6});
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10, bodyOnly)) << "the body is hit as before";
  EXPECT_EQ(hit.collider->gameObject(), rb->gameObject());
  ASSERT_TRUE(Physics::Raycast({0, 5, 6}, {0, -1, 0}, hit, 10, podOnly)) << "the pod is where it was moved";
  EXPECT_EQ(hit.collider->gameObject(), pod);
  EXPECT_FALSE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit, 10, podOnly));

  // Waiting through a batch of rays that cannot see it, then the step: a
  // wall there is touched.
  pod->transform()->SetLocalPosition({0, 0, 9});
  std::vector<RaycastCommand> cmds{{{0, 5, 0}, {0, -1, 0}, 10, bodyOnly}};
  std::vector<RaycastHit> out(1);
  Physics::RaycastBatch(cmds, out).Complete();
  EXPECT_TRUE(out[0]);
  GameObject* wall = StaticBox("wall", {0, 0, 10}, {4, 4, 1});
  rb->SetVelocity({0, 0, 2});
  sw.Frames(30);
  EXPECT_LT(rb->position().z, 0.6f) << "the pod stops the body at the wall";
  (void)wall;

  // Destroyed while waiting.
  pod->transform()->SetLocalPosition({0, 0, 4});
  Physics::RaycastBatch(cmds, out).Complete();
  World::Get().DestroyImmediate(pod);
  sw.Frames(1);
  EXPECT_FALSE(Physics::Raycast({0, 5, 4}, {0, -1, 0}, hit, 10, podOnly));
}

TEST_F(PhysicsTest, ChildCollidersFormACompoundAndLeaveIt) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* rb = DynamicBox("body", {0, 0, 0}, {1, 1, 1}, 2);
  GameObject* child = GameObject::Create("pod", rb->transform());
  child->transform()->SetLocalPosition({0, 0, 2});
  auto* box = child->AddComponent<BoxCollider>();
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_NEAR(rb->centerOfMass().z, 1, 1e-4f);  // two equal boxes
  Bounds b = box->bounds();
  EXPECT_NEAR(b.center.z, 2, 1e-4f);
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 2}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, box);
  EXPECT_EQ(hit.rigidbody, rb);
  // Moving the child by code moves the hit; the body does not move.
  child->transform()->SetLocalPosition({0, 0, 3});
  ASSERT_TRUE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider, box);
  World::Get().DestroyImmediate(child);
  EXPECT_FALSE(Physics::Raycast({0, 5, 3}, {0, -1, 0}, hit));
  sw.Frames(1);
  EXPECT_NEAR(rb->centerOfMass().z, 0, 1e-4f);
  // Destroying the body leaves its collider static where it stands.
  GameObject* go = rb->gameObject();
  World::Get().DestroyImmediate(rb);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject(), go);
  EXPECT_EQ(hit.rigidbody, nullptr);
}

TEST_F(PhysicsTest, DestroyingBodiesMidContactIsSafe) {
  std::vector<std::string> log;
  GameObject* ground = StaticBox("ground", {0, -0.5f, 0}, {10, 1, 10});
  ground->AddComponent<ContactLog>()->log = &log;
  std::vector<Rigidbody*> crates;
  for (int i = 0; i < 5; ++i) crates.push_back(DynamicBox("crate" + std::to_string(i), {i * 1.5f - 3, 0.5f, 0}, {1, 1, 1}));
  // A child collider of a body destroyed while queries do not sync: the old
  // compound must stay sound until the next step rebuilds it.
  GameObject* lid = GameObject::Create("lid", crates[4]->transform());
  lid->transform()->SetLocalPosition({0, 0.6f, 0});
  lid->AddComponent<BoxCollider>()->SetSize({1, 0.2f, 1});
  sw.Frames(5);
  Physics::autoSyncTransforms = false;
  World::Get().DestroyImmediate(lid);
  RaycastHit probe;
  Physics::Raycast({3, 5, 0}, {0, -1, 0}, probe);
  Physics::CheckSphere({3, 1.1f, 0}, 0.3f);
  Physics::autoSyncTransforms = true;
  World::Get().Destroy(crates[0]->gameObject());
  World::Get().Destroy(crates[1]);  // the body only: its collider stays, static
  sw.Frames(3);
  EXPECT_NE(std::find(log.begin(), log.end(), "ground:CollisionExit:crate0"), log.end());
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-1.5f, 5, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject()->name, "crate1");
  EXPECT_EQ(hit.rigidbody, nullptr);
  // World::Reset frees the rest without hooks (the fixture's teardown).
}

// Scene files set the mass field directly; a zero or negative mass must not
// turn the body static or push an infinite impulse into Bullet.
TEST_F(PhysicsTest, SceneMassThatIsNotPositiveKeepsTheBodyDynamicAndFinite) {
  const auto root = std::filesystem::temp_directory_path() / ("offroad-phys-mass-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "Mass.json") << R"({"objects": [
    {"id": 1, "name": "zero", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 0}]},
    {"id": 2, "name": "negative", "transform": {"position": [5, 5, 0]},
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": -3}]}]})";
  Assets::SetRoot(root.string());
  std::string err;
  ASSERT_TRUE(World::Get().LoadSceneNow("Mass", &err)) << err;
  for (const char* name : {"zero", "negative"}) {
    Rigidbody* rb = GameObject::Find(name)->GetComponent<Rigidbody>();
    EXPECT_GT(rb->mass(), 0) << name;
    rb->AddForce({1, 0, 0}, ForceMode::Impulse);
  }
  sw.Frames(3);
  for (const char* name : {"zero", "negative"}) {
    Rigidbody* rb = GameObject::Find(name)->GetComponent<Rigidbody>();
    const Vector3 v = rb->velocity();
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << name;
    EXPECT_LT(rb->transform()->position().y, 5.0f) << name << " falls";
  }
  std::filesystem::remove_all(root);
}

// ---------------------------------------------------------------------------
// Joints

TEST_F(PhysicsTest, HingeJointHoldsItsAnchor) {
  Rigidbody* door = DynamicBox("door", {1, 2, 0}, {2, 2, 0.1f}, 10);
  auto* hinge = door->gameObject()->AddComponent<HingeJoint>();
  hinge->SetAnchor({-1, 0, 0});  // the left edge, at world (0, 2, 0)
  hinge->SetAxis({0, 0, 1});     // swings down under gravity
  sw.Seconds(1.0, kDt);
  Vector3 anchorNow = door->transform()->TransformPoint({-1, 0, 0});
  EXPECT_NEAR(glm::distance(anchorNow, Vector3(0, 2, 0)), 0, 0.02f);
  EXPECT_LT(door->transform()->position().y, 1.5f) << "it swung";
  EXPECT_GT(std::abs(hinge->angle()), 20.0f);

  // Limits stop it.
  Rigidbody* flap = DynamicBox("flap", {11, 2, 0}, {2, 2, 0.1f}, 10);
  auto* h2 = flap->gameObject()->AddComponent<HingeJoint>();
  h2->SetAnchor({-1, 0, 0});
  h2->SetAxis({0, 0, 1});
  h2->SetUseLimits(true);
  h2->SetLimits({-30, 30, 0});
  sw.Seconds(2.0, kDt);
  EXPECT_LT(std::abs(h2->angle()), 33.0f);
  EXPECT_GT(std::abs(h2->angle()), 25.0f);
}

TEST_F(PhysicsTest, ConfigurableJointTowsATrailer) {
  Physics::gravity = Vector3(0, 0, 0);
  Rigidbody* car = DynamicBox("car", {0, 0, 0}, {2, 1, 4}, 1500);
  Rigidbody* trailer = DynamicBox("trailer", {0, 0, -6}, {2, 1, 3}, 500);
  auto* tow = trailer->gameObject()->AddComponent<ConfigurableJoint>();
  tow->SetConnectedBody(car);
  tow->SetAnchor({0, 0, 2.5f});  // the hitch, 0.5 m behind the car
  tow->xMotion = tow->yMotion = tow->zMotion = ConfigurableJointMotion::Locked;
  tow->Apply();
  car->SetVelocity({0, 0, 5});
  sw.Seconds(2.0, kDt);
  Vector3 hitchOnTrailer = trailer->transform()->TransformPoint({0, 0, 2.5f});
  Vector3 hitchOnCar = car->transform()->TransformPoint(tow->connectedAnchor());
  EXPECT_NEAR(glm::distance(hitchOnTrailer, hitchOnCar), 0, 0.02f);
  EXPECT_GT(trailer->velocity().z, 3.0f) << "pulled along";
}

}  // namespace
}  // namespace eng

namespace eng {
namespace {
// A suspension resting on a large box reads the same distance wherever and
// whenever its ray lands, or it never settles.
// Props of one size share one shape, and every query and contact still names
// its own collider; a prop that gets a body takes a shape of its own.
TEST_F(PhysicsTest, StaticCollidersOfOneSizeShareAShapeAndKeepTheirIdentity) {
  const size_t before = Physics::SharedShapeCount();
  GameObject* a = StaticBox("A", {0, 0, 0}, {1, 1, 1});
  GameObject* b = StaticBox("B", {5, 0, 0}, {1, 1, 1});
  StaticBox("Wide", {10, 0, 0}, {2, 1, 1});
  Physics::SyncTransforms();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({5, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject(), b);
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject(), a);
  EXPECT_EQ(Physics::SharedShapeCount(), before + 2) << "two sizes, two shapes";
  auto near = Physics::OverlapSphere({5, 0.6f, 0}, 0.3f);
  ASSERT_EQ(near.size(), 1u);
  EXPECT_EQ(near[0]->gameObject(), b);

  // A ball lands on B, and its contact names B.
  std::vector<std::string> log;
  Rigidbody* ball = DynamicSphere("Ball", {5, 1.2f, 0}, 0.25f);
  auto* cl = ball->gameObject()->AddComponent<ContactLog>();
  cl->log = &log;
  for (int i = 0; i < 20; ++i) sw.Frames(1, kDt);
  EXPECT_NE(std::find(log.begin(), log.end(), "Ball:CollisionEnter:B"), log.end());

  // A body on A: A falls on its own, B stays.
  auto* rb = a->AddComponent<Rigidbody>();
  rb->SetMass(1);
  for (int i = 0; i < 10; ++i) sw.Frames(1, kDt);
  EXPECT_LT(a->transform()->position().y, -0.1f);
  EXPECT_EQ(b->transform()->position().y, 0.0f);
  ASSERT_TRUE(Physics::Raycast({5, 0.9f, 0.4f}, {0, -1, 0}, hit, 10));
  EXPECT_EQ(hit.collider->gameObject(), b);
}

TEST_F(PhysicsTest, RaysOnALargeBoxAreExactEverywhere) {
  StaticBox("ground", {0, -0.5f, 0}, {200, 1, 200});
  float worst = 0;
  for (int i = 0; i < 200; ++i) {
    const Vector3 from(-90.0f + 0.9137f * float(i), 1.25f, 70.0f - 0.731f * float(i));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(from, {0, -1, 0}, hit, 3.0f));
    worst = std::max(worst, std::abs(hit.distance - 1.25f));
  }
  EXPECT_LT(worst, 1e-4f);
}
}  // namespace
}  // namespace eng

namespace eng {
namespace {
// Queries see what code moved, however deep below the moved transform the
// collider sits, and a step in between does not hide the move.
TEST_F(PhysicsTest, MovingAnAncestorByCodeMovesTheCollidersBelow) {
  GameObject* rig = GameObject::Create("rig");
  GameObject* arm = GameObject::Create("arm", rig->transform());
  GameObject* plate = StaticBox("plate", {0, 0, 0}, {1, 0.2f, 1});
  plate->transform()->SetParent(arm->transform(), false);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
  sw.Frames(1);
  rig->transform()->SetPosition({3, 1, 0});
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit)) << "the plate left the first ray";
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1.1f, 1e-4f);
  arm->transform()->SetLocalPosition({0, 2, 0});
  sw.Frames(1);
  ASSERT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 3.1f, 1e-4f);
}
}  // namespace
}  // namespace eng

namespace eng {
namespace {
// Physics is installed, not linked in: without it a scene with a body or a
// collider is refused with a message, and with it the frame steps bodies.
TEST(PhysicsInstall, ASceneWithABodyNeedsPhysicsInstalled) {
  const auto root = std::filesystem::temp_directory_path() / ("offroad-phys-install-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "scenes");
  std::ofstream(root / "scenes" / "Body.json") << R"({"objects": [
    {"id": 1, "name": "crate", "transform": {"position": [0, 5, 0]},
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})";
  {
    testing::ScopedWorld sw;
    Assets::SetRoot(root.string());
    std::string err;
    EXPECT_FALSE(World::Get().LoadSceneNow("Body", &err));
    EXPECT_NE(err.find("Body.json: object 'crate' (id 1): component 'BoxCollider': needs physics"), std::string::npos)
        << err;
    EXPECT_TRUE(World::Get().objects().empty());
  }
  {
    testing::ScopedWorld sw(InstallPhysics);
    Assets::SetRoot(root.string());
    std::string err;
    ASSERT_TRUE(World::Get().LoadSceneNow("Body", &err)) << err;
    sw.Frames(10);
    EXPECT_LT(GameObject::Find("crate")->transform()->position().y, 5.0f) << "the installed step moves the body";
  }
  testing::ScopedWorld sw;
  EXPECT_FALSE(World::Get().physicsInstalled()) << "a reset takes physics out again";
  std::filesystem::remove_all(root);
}
}  // namespace
}  // namespace eng
