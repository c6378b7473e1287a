// The suspension rig: axles, aimed links, stretched rods and bending sheets
// follow the wheels after they have moved.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "modelgen.h"
#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/log/log.h"
#include "platform/render/mesh.h"
#include "platform/testing/scoped_world.h"
#include "player_car/axle_animation.h"
#include "player_car/direction.h"
#include "player_car/look_at.h"
#include "player_car/look_at_one_axis.h"
#include "player_car/set_position.h"
#include "player_car/spring_sheet.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
namespace {
using eng::GameObject;
using eng::Quat;
using eng::Transform;
using eng::Vector3;
using E = Direction::EnumDirection;

// The position is local to the parent, and is a world position only when no parent is given.
GameObject* Obj(const char* name, Transform* parent = nullptr, Vector3 pos = Vector3(0)) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition(pos);
  return go;
}

// Adds T as a template would: fields set before it wakes.
template <class T>
T* Add(GameObject* go, std::function<void(T&)> setup = {}) {
  // Switching the object off first holds back the waking until SetActive(true) below. On an active
  // object the component would wake inside AddComponent, before setup had filled in its targets
  // and offsets.
  go->SetActive(false);
  T* c = go->AddComponent<T>();
  // The default setup is an empty std::function, and calling one throws, so a part added without
  // fields skips this step.
  if (setup) setup(*c);
  go->SetActive(true);
  return c;
}

// The tolerance holds for each axis on its own, not for the distance between the points.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Brings the z angle into the signed range around zero, so a small turn the other way does not
// read as nearly a full circle: 354.375 becomes -5.625, while exactly 180 stays 180.
float Roll(const Transform& t) {
  float z = t.localEulerAngles().z;
  return z > 180 ? z - 360 : z;
}

TEST(SuspensionRig, AxleRidesAtTheWheelsMeanHeightAndRollsWithTheirDifference) {
  // The expected roll is the height difference as a share of the wheel distance, times 45, not the
  // arctangent. With the left wheel 0.2 higher, 0.2 / 1.6 * 45 = 5.625, negative because the left
  // side is up. Raising both by the same amount gives no roll.
  struct Case {
    float left, right, roll;
  } cases[] = {{0, 0, 0}, {0.2f, 0, -5.625f}, {0, 0.2f, 5.625f}, {0.3f, 0.1f, -5.625f}, {-0.1f, -0.1f, 0}};
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    GameObject* body = Obj("Body", nullptr, Vector3(5, 1, 2));
    GameObject* l = Obj("WheelL", body->transform(), Vector3(-0.8f, -0.4f, 1));
    GameObject* r = Obj("WheelR", body->transform(), Vector3(0.8f, -0.4f, 1));
    GameObject* axle = Obj("Axle", body->transform(), Vector3(0, -0.4f, 1));
    auto* a = Add<AxleAnimation>(axle, [&](AxleAnimation& x) {
      x.LeftWheelTransform = l->transform();
      x.RightWheelTransform = r->transform();
    });
    // The wheels stand at x -0.8 and 0.8, so their distance is 1.6. It is read before any frame
    // has run, so waking alone must have set it, along with the helper.
    EXPECT_FLOAT_EQ(a->Distance, 1.6f);
    ASSERT_TRUE(a->TransformHelper);
    EXPECT_EQ(a->TransformHelper->gameObject()->name, "AxleTransformHelper");
    l->transform()->SetLocalPosition(Vector3(-0.8f, -0.4f + c.left, 1));
    r->transform()->SetLocalPosition(Vector3(0.8f, -0.4f + c.right, 1));
    sw.Frames(1);
    SCOPED_TRACE(testing::Message() << "left " << c.left << " right " << c.right);
    // The height is checked in the body's space, and the body stands away from the origin, so
    // mixing up world and local positions would show. For 0.3 and 0.1 the axle moves from -0.4 to
    // -0.2.
    ExpectNear(axle->transform()->localPosition(), Vector3(0, -0.4f + (c.left + c.right) / 2, 1));
    EXPECT_NEAR(Roll(*axle->transform()), c.roll, 1e-3f);
  }
}

TEST(SuspensionRig, DirectionTurnsArePairedOpposites) {
  const Vector3 fwd(0, 0, 1);
  ExpectNear(Direction::Turn(E::None) * fwd, fwd);
  ExpectNear(Direction::Turn(E::Forward) * fwd, fwd);
  ExpectNear(Direction::Turn(E::Back) * fwd, -fwd);
  ExpectNear(Direction::Turn(E::Left) * fwd, -(Direction::Turn(E::Right) * fwd));
  ExpectNear(Direction::Turn(E::Up) * fwd, -(Direction::Turn(E::Down) * fwd));
  // Only the axis is pinned here: Left and Right must lie along x, Up and Down along y. Which of a
  // pair gets the positive sign is left open.
  EXPECT_NEAR(std::fabs((Direction::Turn(E::Left) * fwd).x), 1, 1e-5f);
  EXPECT_NEAR(std::fabs((Direction::Turn(E::Up) * fwd).y), 1, 1e-5f);
  // Both aiming parts seat the part in its pivot with that turn.
  for (E d : {E::Back, E::Left, E::Right, E::Up, E::Down}) {
    eng::testing::ScopedWorld sw;
    GameObject* body = Obj("Body");
    // The target lies straight ahead along z.
    GameObject* target = Obj("Target", body->transform(), Vector3(0, 0, 2));
    GameObject* p1 = Obj("Link", body->transform());
    Add<LookAt>(p1, [&](LookAt& x) {
      x.Direction.direction = d;
      x.Target = target->transform();
    });
    GameObject* p2 = Obj("Shock", body->transform());
    Add<LookAtOneAxis>(p2, [&](LookAtOneAxis& x) {
      x.ForwardDirection.direction = d;
      x.TargetTransform = target->transform();
    });
    for (GameObject* p : {p1, p2})
      EXPECT_LT(Quat::Angle(p->transform()->localRotation(), Direction::Turn(d)), 0.01f) << int(d);
    // Waking puts two new levels above the part, a rotating one inside a parent one, both named
    // after the part. Code that walks up from the part therefore meets these before the body.
    EXPECT_EQ(p2->transform()->parent()->gameObject()->name, "RotateObject_Shock");
    EXPECT_EQ(p2->transform()->parent()->parent()->gameObject()->name, "Parent_Shock");
  }
}

TEST(SuspensionRig, LookAtKeepsItsRollAndStretchesAsARod) {
  eng::testing::ScopedWorld sw;
  GameObject* body = Obj("Body", nullptr, Vector3(1, 2, 3));
  // The body is moved and turned so that local and world axes differ, and an aim worked out in the
  // wrong space would miss.
  body->transform()->SetLocalRotation(Quat::Euler(0, 40, 0));
  GameObject* wheel = Obj("Wheel", body->transform(), Vector3(0, -1, 2));
  GameObject* link = Obj("Link", body->transform());
  link->transform()->SetLocalRotation(Quat::Euler(0, 0, 30));
  auto* la = Add<LookAt>(link, [&](LookAt& x) {
    x.Target = wheel->transform();
    x.Offset = Vector3(0, 0.5f, 0);  // the carrier's top, half a metre above the hub
    x.WithChangeScale = true;
  });
  // The offset counts towards the rest length: the aimed point is (0, -0.5, 2) from the link,
  // which gives sqrt(0.25 + 4), about 2.06.
  EXPECT_NEAR(la->StartDistance, std::sqrt(0.25f + 4), 1e-4f);
  // The first hub is the rest pose, with scale 1. The second puts the aimed point at (1, -1.5, 2),
  // 2.69 away, so the rod stretches to about 1.31. The third puts it 1.5 away, and the rod shrinks
  // to about 0.73.
  for (Vector3 hub : {Vector3(0, -1, 2), Vector3(1, -2, 2), Vector3(-1, 0, 1)}) {
    wheel->transform()->SetLocalPosition(hub);
    sw.Frames(1);
    const Transform& pivot = *la->RotateTransform;
    const Vector3 aim = wheel->transform()->TransformPoint(Vector3(0, 0.5f, 0)) - pivot.position();
    // A dot product above 0.9999 allows an error of less than one degree.
    EXPECT_GT(eng::Vec3::Dot(eng::Vec3::Normalized(pivot.forward()), eng::Vec3::Normalized(aim)), 0.9999f);
    // The 30 degrees set on the link before it woke must carry over to the pivot and survive each
    // new aim.
    EXPECT_NEAR(Roll(pivot), 30, 1e-2f);
    EXPECT_NEAR(pivot.localScale().z, eng::Vec3::Magnitude(aim) / la->StartDistance, 1e-4f);
  }
}

TEST(SuspensionRig, LookAtOneAxisAimsDragsAndStretchesTheClingingPart) {
  eng::testing::ScopedWorld sw;
  GameObject* body = Obj("Body");
  GameObject* wheel = Obj("Wheel", body->transform(), Vector3(0, -1, 0.5f));
  GameObject* lower = Obj("ShockLower", body->transform(), Vector3(0, -1, 0));
  lower->transform()->SetLocalScale(Vector3(1, 2, 1));
  GameObject* upper = Obj("ShockUpper", body->transform());
  auto* s = Add<LookAtOneAxis>(upper, [&](LookAtOneAxis& x) {
    x.TargetTransform = wheel->transform();
    x.TransformClingingToTarget = lower->transform();
    // The offset cancels the wheel's z of 0.5, so the aimed point starts at (0, -1, 0), exactly
    // where the lower part sits and 1 away from the upper part.
    x.OffsetPosition = Vector3(0, 0, -0.5f);
    x.changeScaleOfClingingToTargetTransform = true;
  });
  EXPECT_FLOAT_EQ(s->StartDistance, 1);
  EXPECT_FLOAT_EQ(s->startScaleOfClingingToTargetTransformY, 2);
  wheel->transform()->SetLocalPosition(Vector3(0.5f, -1.5f, 0.5f));  // bump: out and down
  sw.Frames(1);
  const Vector3 target(0.5f, -1.5f, 0);
  ExpectNear(lower->transform()->position(), target);
  // Only y stretches, starting from the scale of 2 the part had at waking. The new distance is
  // sqrt(0.25 + 2.25), about 1.58, against a rest distance of 1, so y becomes about 3.16.
  ExpectNear(lower->transform()->localScale(), Vector3(1, 2 * eng::Vec3::Magnitude(target), 1));
  // The upper part sits at the origin, so the target point doubles as the direction to it.
  ExpectNear(s->RotateTransform->forward(), eng::Vec3::Normalized(target));
  EXPECT_FLOAT_EQ(s->RotateTransform->localEulerAngles().z, 0);
}

TEST(SuspensionRig, PartsWithoutATargetSayItAndSwitchOff) {
  eng::testing::ScopedWorld sw;
  // The capture has to exist before the parts are added, because they log their errors while
  // waking inside Add.
  eng::Log::Capture log;
  auto* a = Add<LookAtOneAxis>(Obj("Shock"));
  EXPECT_FALSE(a->enabled());
  auto* b = Add<SetPosition>(Obj("Seat"));
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  EXPECT_TRUE(log.Contains("targetTransform is null", eng::LogLevel::Error));
  // Running frames after the checks shows that the disabled parts are not updated into using their
  // null target.
  sw.Frames(2);
}

TEST(SuspensionRig, SetPositionHoldsThePartOnItsTargetsPoint) {
  eng::testing::ScopedWorld sw;
  GameObject* wheel = Obj("Wheel", nullptr, Vector3(1, 0, 0));
  wheel->transform()->SetLocalRotation(Quat::Euler(0, 90, 0));
  GameObject* seat = Obj("Seat");
  Add<SetPosition>(seat, [&](SetPosition& x) {
    x.TargetTransform = wheel->transform();
    x.OffsetPosition = Vector3(0, 0.2f, 1);
  });
  wheel->transform()->SetPosition(Vector3(2, -0.3f, 0));
  sw.Frames(1);
  // The wheel's quarter turn about y carries the offset's z onto world x, so (0, 0.2, 1) becomes
  // (1, 0.2, 0). Added to the wheel's new place (2, -0.3, 0), that gives (3, -0.1, 0).
  ExpectNear(seat->transform()->position(), Vector3(3, -0.1f, 0));
}

// A strip of four rows along Z, two vertices a row, its target past the last row.
struct Sheet {
  // The world is declared first because members are built in order and destroyed in reverse: it
  // exists before the objects are created and outlives the mesh pointer.
  eng::testing::ScopedWorld sw;
  GameObject* target;
  GameObject* sheet;
  SpringSheet* s;
  std::shared_ptr<eng::Mesh> shared = std::make_shared<eng::Mesh>();
  Sheet() {
    target = Obj("Carrier", nullptr, Vector3(0, 0, 0.5f));
    sheet = Obj("Boot");
    // 0.1 as a sum of floats, which lands a hair off the slice's bound.
    const float zs[] = {0, 0.05f, 0.02f + 0.08f, 0.3f};
    // Row i gives vertices 2i and 2i + 1, which the triangle indices and the vertex ranges in the
    // tests rely on.
    for (float z : zs) {
      shared->vertices.push_back(Vector3(-0.5f, 0, z));
      shared->vertices.push_back(Vector3(0.5f, 0, z));
    }
    shared->SetTriangles({0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5, 4, 5, 6, 6, 5, 7});
    // The mesh is in place before the spring sheet is added, so it is there when the sheet wakes.
    sheet->AddComponent<eng::MeshFilter>()->sharedMesh = shared;
    s = Add<SpringSheet>(sheet, [&](SpringSheet& x) {
      x.TargetTransform = target->transform();
      x.MaxZDistBetweenVertices = 0.1f;
    });
    s->UpdateStartPosition();
    sw.Frames(1);  // Start
  }
};

TEST(SuspensionRig, SpringSheetSlicesByDepthAndRestsInItsOwnShape) {
  Sheet f;
  ASSERT_EQ(f.s->VerticesGroups.size(), 2u);
  // The rows at 0, 0.05 and 0.1 share the first slice, six vertices in all. The row at 0.1 must
  // not drop out through float rounding, and the row at 0.3 forms a slice alone.
  EXPECT_EQ(f.s->VerticesGroups[0].VerticesCenterOffset.size(), 6u);
  EXPECT_EQ(f.s->VerticesGroups[1].VerticesCenterOffset.size(), 2u);
  EXPECT_FLOAT_EQ(f.s->VerticesGroups[0].ProcentDeformstion, 0);  // the farthest stays put
  // The share is one minus the slice's distance to the target over the farthest slice's distance.
  // The first slice is centred at 0.05, 0.45 from the target, and the last is 0.2 from it, so its
  // share is about 0.56.
  EXPECT_NEAR(f.s->VerticesGroups[1].ProcentDeformstion, 1 - 0.2f / 0.45f, 1e-4f);
  auto* mf = f.sheet->GetComponent<eng::MeshFilter>();
  auto own = mf->mesh();
  ASSERT_NE(own, f.shared);
  f.sw.Frames(3);
  // The comparison is exact: with a target that has not moved, repeated frames may not shift a
  // vertex even by rounding.
  EXPECT_EQ(own->vertices, f.shared->vertices);
}

TEST(SuspensionRig, SpringSheetFollowsItsTargetNearestSliceMost) {
  Sheet f;
  f.target->transform()->SetPosition(Vector3(0, 0.3f, 0.5f));
  f.sw.Frames(1);
  auto own = f.sheet->GetComponent<eng::MeshFilter>()->mesh();
  const float share = 1 - 0.2f / 0.45f;
  for (int i = 0; i < 6; ++i) ExpectNear(own->vertices[i], f.shared->vertices[i]);
  // The last slice takes its share of the target's lift, 0.3 * 0.56, or about 0.17, while the
  // first six vertices stay at rest.
  for (int i = 6; i < 8; ++i) ExpectNear(own->vertices[i], f.shared->vertices[i] + Vector3(0, 0.3f * share, 0));
  ExpectNear(f.s->VerticesGroups[1].CurrentCenterPoint, Vector3(0, 0.3f * share, 0.3f));
  EXPECT_EQ(own->normals.size(), own->vertices.size());
  f.target->transform()->SetPosition(Vector3(0, 0, 0.5f));
  f.sw.Frames(1);
  // Coming back to the rest shape within a millionth shows that offsets are taken from the rest
  // positions and do not pile up from frame to frame.
  for (int i = 0; i < 8; ++i) ExpectNear(own->vertices[i], f.shared->vertices[i], 1e-6f);
}

// Every catalogue car: an axle between each pair of wheels, its shocks
// reaching from the body to the axle; lifting a front wheel rolls the axle
// that way and squeezes that side's shock most, while the shock's foot stays on it.
TEST(SuspensionRig, EveryCarsAxlesAndShocksFollowItsWheels) {
  eng::testing::ScopedWorld sw(eng::InstallPhysics);
  eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
  for (const auto& [dir, name] : modelgen::CarTemplates()) {
    GameObject* car = eng::Instantiate(eng::Resources::Load<eng::Prefab>(dir + "/" + name));
    ASSERT_TRUE(car) << name;
    auto axles = car->GetComponentsInChildren<AxleAnimation>(true);
    EXPECT_EQ(axles.size(), car->GetComponent<VehicleController>()->axles.size()) << name;
    AxleAnimation* front = nullptr;
    for (auto* a : axles) {
      ASSERT_TRUE(a->LeftWheelTransform && a->RightWheelTransform) << name;
      EXPECT_LT(a->LeftWheelTransform->position().x, a->RightWheelTransform->position().x) << name;
      if (a->gameObject()->name == "AxleFront") front = a;
    }
    ASSERT_TRUE(front) << name;
    auto shocks = car->GetComponentsInChildren<LookAt>(true);
    // The count covers the whole car, so a LookAt used for anything but a shock would break it.
    EXPECT_EQ(shocks.size(), 2 * axles.size()) << name;
    LookAt *left = nullptr, *right = nullptr;
    for (auto* s : shocks) {
      ASSERT_TRUE(s->Target) << name;
      if (s->gameObject()->name == "ShockFrontL") left = s;
      if (s->gameObject()->name == "ShockFrontR") right = s;
    }
    ASSERT_TRUE(left && right) << name;
    Transform* wheel = front->LeftWheelTransform.get();
    wheel->SetPosition(wheel->position() + car->transform()->up() * 0.1f);
    // The axle goes first because the shocks aim at points that ride on it; the other way round
    // they would aim at its old place. Calling LateUpdate directly also keeps a physics step from
    // moving the lifted wheel.
    front->LateUpdate();
    for (auto* s : {left, right}) s->LateUpdate();
    EXPECT_LT(Roll(*front->transform()), -0.5f) << name;
    EXPECT_LT(left->RotateTransform->localScale().z, 0.99f) << name;
    EXPECT_GT(right->RotateTransform->localScale().z, left->RotateTransform->localScale().z + 0.02f) << name;
    for (auto* s : {left, right}) {
      // The shock runs down its own -y for its rest length, and the pivot's scale shortens or
      // stretches that. The scaled end must land on the aimed point.
      const Vector3 foot = s->transform()->TransformPoint(Vector3(0, -s->StartDistance, 0));
      ExpectNear(foot, s->TargetPoint(), 2e-3f);
    }
    eng::Destroy(car);
  }
}

}  // namespace
}  // namespace offroad
