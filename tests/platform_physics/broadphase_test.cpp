// The broadphase pairs a body keeps with the static world.
#include <gtest/gtest.h>

#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/physics.h"
#include "platform/physics/internal/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// A sleeping static collider keeps the room around its bounds that a moving
// one gets: a body gliding just over the ground holds its pair with it, as
// over a moving collider. Without the room a chassis bobbing at this height
// loses and re-finds the pair, and Bullet builds its algorithm anew each time.
TEST(Broadphase, ABodyGlidingJustOverTheGroundKeepsItsPair) {
  testing::ScopedWorld sw{InstallPhysics};
  Physics::gravity = Vector3(0, 0, 0);
  GameObject* ground = GameObject::Create("ground");
  ground->transform()->SetPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->SetSize({200, 1, 10});
  const float gap = 0.12f;  // m: inside a moving proxy's room, outside the bare bounds
  GameObject* glider = GameObject::Create("glider");
  glider->transform()->SetPosition({0, 0.5f + gap, 0});
  glider->AddComponent<BoxCollider>();
  auto* rb = glider->AddComponent<Rigidbody>();
  sw.Frames(5);  // the ground settles in the static tree
  rb->SetVelocity({2, 0, 0});
  int without = 0;
  for (int i = 0; i < 300; ++i) {
    sw.Frames(1);
    if (phys::PhysicsWorld::Get().world()->getPairCache()->getNumOverlappingPairs() == 0) ++without;
  }
  EXPECT_GT(rb->position().x, 5) << "it glided";
  EXPECT_NEAR(rb->position().y, 0.5f + gap, 1e-3f) << "without touching";
  EXPECT_EQ(without, 0) << "steps without the pair";
}

}  // namespace
}  // namespace eng
