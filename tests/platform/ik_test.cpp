// The animator's limbs: a two-bone solve that reaches, bends towards its
// hint, never stretches, and starts each pass from the rest pose.
#include <gtest/gtest.h>

#include "platform/anim/animator.h"
#include "platform/anim/two_bone_ik.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// An arm along -y from the shoulder: upper arm 0.3, forearm 0.25, bent a
// little forward at the elbow so its bend plane is known.
struct Arm {
  GameObject* root = GameObject::Create("Rig");
  Transform* upper = Child(root->transform(), "LeftUpperArm", Vector3(0, 1.4f, 0));
  Transform* lower = Child(upper, "LeftLowerArm", Vector3(0, -0.3f, 0.02f));
  Transform* hand = Child(lower, "LeftHand", Vector3(0, -0.25f, 0.02f));
  static Transform* Child(Transform* parent, const char* name, const Vector3& pos) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(pos);
    return go->transform();
  }
};

float Dist(const Vector3& a, const Vector3& b) { return glm::length(a - b); }

TEST(TwoBoneIK, ReachesBendsTowardsTheHintAndNeverStretches) {
  testing::ScopedWorld sw;
  struct Row {
    Vector3 target;
    Vector3 hint;
  } rows[] = {{{0.3f, 1.2f, 0.3f}, {0, 1.0f, -0.5f}},   // elbow back
              {{0.3f, 1.2f, 0.3f}, {0.5f, 1.5f, 0}},    // elbow out and up
              {{-0.2f, 1.5f, 0.35f}, {0, 0.8f, 0}}};    // across the body
  for (const Row& r : rows) {
    Arm arm;
    const float lab = Dist(arm.upper->position(), arm.lower->position());
    const float lbc = Dist(arm.lower->position(), arm.hand->position());
    TwoBoneIK::Solve(*arm.upper, *arm.lower, *arm.hand, r.target, &r.hint);
    EXPECT_LT(Dist(arm.hand->position(), r.target), 1e-4f);
    EXPECT_NEAR(Dist(arm.upper->position(), arm.lower->position()), lab, 1e-5f);
    EXPECT_NEAR(Dist(arm.lower->position(), arm.hand->position()), lbc, 1e-5f);
    // The elbow lies on the hint's side of the line from shoulder to hand.
    const Vector3 a = arm.upper->position(), dir = glm::normalize(r.target - a);
    auto side = [&](const Vector3& p) { return (p - a) - dir * glm::dot(p - a, dir); };
    EXPECT_GT(glm::dot(side(arm.lower->position()), side(r.hint)), 0);
  }
  // Out of reach: straight, pointing at the target, the bones their length.
  Arm arm;
  const Vector3 far(0, 1.4f, 2);
  TwoBoneIK::Solve(*arm.upper, *arm.lower, *arm.hand, far, nullptr);
  EXPECT_NEAR(Dist(arm.upper->position(), arm.hand->position()), 0.55f, 2e-3f);
  EXPECT_GT(glm::dot(glm::normalize(arm.hand->position() - arm.upper->position()), Vector3(0, 0, 1)), 0.999f);
}

class Pinner : public Behaviour {
 public:
  Vector3 target{0.3f, 1.2f, 0.3f};
  float weight = 1;
  Quaternion rot = Quat::Euler(0, 90, 0);
  void OnAnimatorIK(int) override {
    auto* a = gameObject()->GetComponent<Animator>();
    a->SetIKPositionWeight(AvatarIKGoal::LeftHand, weight);
    a->SetIKPosition(AvatarIKGoal::LeftHand, target);
    a->SetIKRotationWeight(AvatarIKGoal::LeftHand, weight);
    a->SetIKRotation(AvatarIKGoal::LeftHand, rot);
  }
};

TEST(AnimatorIK, EachPassStartsFromRestSoWeightsBlendAndDoNotCreep) {
  testing::ScopedWorld sw;
  Arm arm;
  auto* a = arm.root->AddComponent<Animator>();
  a->ikPass = true;
  auto* p = arm.root->AddComponent<Pinner>();
  const Vector3 rest = arm.hand->position();
  a->Advance(0.02f);
  EXPECT_LT(Dist(arm.hand->position(), p->target), 1e-4f);
  EXPECT_NEAR(Quat::Angle(arm.hand->rotation(), p->rot), 0, 0.1f);
  // Half weight: half way from the rest pose, however many passes run.
  p->weight = 0.5f;
  for (int i = 0; i < 5; ++i) a->Advance(0.02f);
  EXPECT_LT(Dist(arm.hand->position(), (rest + p->target) * 0.5f), 1e-4f);
  // Weight 0 gives the rest pose back.
  p->weight = 0;
  a->Advance(0.02f);
  EXPECT_LT(Dist(arm.hand->position(), rest), 1e-5f);
  // Bones that are hidden are not posed; the animator finds the shown ones.
  p->weight = 1;
  arm.upper->gameObject()->SetActive(false);
  Arm other;
  other.upper->SetParent(arm.root->transform(), true);
  a->Advance(0.02f);
  EXPECT_LT(Dist(other.hand->position(), p->target), 1e-4f);
}

}  // namespace
}  // namespace eng
