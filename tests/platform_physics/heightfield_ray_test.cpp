// Our height grid ray test against Bullet's own terrain ray test, ray by ray.
#include "platform/physics/internal/heightfield_ray.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/install.h"
#include "platform/physics/physics.h"
#include "platform/physics/internal/physics_world.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

using phys::HeightGrid;
using phys::RayTestHeightGrid;

// The closest hit and the triangle it came from.
struct Closest : btCollisionWorld::ClosestRayResultCallback {
  int part = -1, triangle = -1;
  int reports = 0;
  Closest(const btVector3& a, const btVector3& b, unsigned flags) : ClosestRayResultCallback(a, b) { m_flags = flags; }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool world) override {
    ++reports;
    part = r.m_localShapeInfo ? r.m_localShapeInfo->m_shapePart : -2;
    triangle = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -2;
    return ClosestRayResultCallback::addSingleResult(r, world);
  }
};

struct Terrain {
  int size;
  std::vector<float> heights;
  float lo, hi;
  std::unique_ptr<btHeightfieldTerrainShape> shape;
  btCollisionObject object;
  HeightGrid grid;

  Terrain(int n, btVector3 scale, const btTransform& pose, std::mt19937& rng) : size(n) {
    std::uniform_real_distribution<float> h(-2, 3);
    heights.resize(size_t(n * n));
    for (float& v : heights) v = h(rng);
    // A flat patch and a step: level triangles and vertical-ish faces.
    for (int z = 1; z < std::min(4, n); ++z)
      for (int x = 1; x < std::min(4, n); ++x) heights[size_t(z * n + x)] = 0.5f;
    for (int z = 0; n > 4 && z < n; ++z) heights[size_t(z * n + n - 2)] = 6;
    lo = *std::min_element(heights.begin(), heights.end());
    hi = *std::max_element(heights.begin(), heights.end());
    shape = std::make_unique<btHeightfieldTerrainShape>(n, n, heights.data(), 1.0f, lo, hi, 1, PHY_FLOAT, false);
    shape->setLocalScaling(scale);
    object.setCollisionShape(shape.get());
    object.setWorldTransform(pose);
    grid = HeightGrid{heights.data(), n, 0.5f * (lo + hi), scale};
  }
  // A sample point in the shape's frame.
  btVector3 Vertex(int x, int z) const {
    btVector3 v;
    shape->getVertex(x, z, v);
    return v;
  }
};

struct Tally {
  int rays = 0, hits = 0, disagree = 0, atSample = 0;
  std::string first;
};

// Distance (in cells, across the grid) from a point in the shape's frame to
// the nearest sample.
float VertexDistance(const Terrain& t, const btVector3& p) {
  const btVector3 s = t.shape->getLocalScaling();
  const float half = float(t.size - 1) / 2;
  const float gx = p.x() / s.x() + half, gz = p.z() / s.z() + half;
  return std::hypot(gx - std::round(gx), gz - std::round(gz));
}

void Compare(const Terrain& t, const btVector3& from, const btVector3& to, unsigned flags, Tally& tally) {
  const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
  Closest bullet(from, to, flags), ours(from, to, flags);
  btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(&t.object), t.shape.get(),
                                  t.object.getWorldTransform(), bullet);
  RayTestHeightGrid(fromT, toT, &t.object, t.object.getWorldTransform(), t.grid, ours);
  ++tally.rays;
  tally.hits += bullet.hasHit();
  bool same = bullet.hasHit() == ours.hasHit();
  if (same && bullet.hasHit()) {
    same = std::abs(bullet.m_closestHitFraction - ours.m_closestHitFraction) <=
               1e-5f * std::max(bullet.m_closestHitFraction, 1e-3f) &&
           (bullet.m_hitNormalWorld - ours.m_hitNormalWorld).length() <= 1e-4f && bullet.part == ours.part &&
           bullet.triangle == ours.triangle;
  }
  if (same) return;
  // Where Bullet and we part, the ray must go through a sample, where any of
  // the triangles meeting there may take it (one is missed on the grid's
  // corner): which one comes down to the last bit of each triangle's fraction
  // and to the order the walk steps through a cell corner.
  const Closest& any = bullet.hasHit() ? bullet : ours;
  const btVector3 local = t.object.getWorldTransform().inverse() * any.m_hitPointWorld;
  const bool edge = VertexDistance(t, local) < 1e-3f;
  ++(edge ? tally.atSample : tally.disagree);
  if (!edge && tally.first.empty()) {
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "from (%.7g %.7g %.7g) to (%.7g %.7g %.7g) flags %u: bullet %d f=%.9g n=(%.6g %.6g %.6g) tri %d/%d, "
                  "ours %d f=%.9g n=(%.6g %.6g %.6g) tri %d/%d",
                  from.x(), from.y(), from.z(), to.x(), to.y(), to.z(), flags, bullet.hasHit(),
                  bullet.m_closestHitFraction, bullet.m_hitNormalWorld.x(), bullet.m_hitNormalWorld.y(),
                  bullet.m_hitNormalWorld.z(), bullet.part, bullet.triangle, ours.hasHit(), ours.m_closestHitFraction,
                  ours.m_hitNormalWorld.x(), ours.m_hitNormalWorld.y(), ours.m_hitNormalWorld.z(), ours.part,
                  ours.triangle);
    tally.first = buf;
  }
}

// Rays of every kind, in the shape's frame, cast both ways round and with
// back faces kept and filtered.
Tally CastAll(const Terrain& t, std::mt19937& rng) {
  Tally tally;
  const btTransform& pose = t.object.getWorldTransform();
  const btVector3 corner = t.Vertex(t.size - 1, t.size - 1);
  const float ex = corner.x(), ez = corner.z();
  std::uniform_real_distribution<float> u(0, 1);
  auto inBox = [&](float margin) {
    return btVector3((2 * u(rng) - 1) * ex * (1 + margin), -6 + 14 * u(rng), (2 * u(rng) - 1) * ez * (1 + margin));
  };
  auto onSphere = [&] {
    for (;;) {
      btVector3 d(2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1);
      if (d.length2() > 1e-4f && d.length2() <= 1) return d.normalized();
    }
  };
  auto vertex = [&] {
    return t.Vertex(int(u(rng) * float(t.size - 1) + 0.5f), int(u(rng) * float(t.size - 1) + 0.5f));
  };
  auto cast = [&](const btVector3& a, const btVector3& b) {
    for (unsigned flags : {0u, unsigned(btTriangleRaycastCallback::kF_FilterBackfaces)}) {
      Compare(t, pose * a, pose * b, flags, tally);
      Compare(t, pose * b, pose * a, flags, tally);
    }
  };
  for (int i = 0; i < 400; ++i) {
    // Anywhere, any way, any length.
    const btVector3 a = inBox(0.5f);
    cast(a, a + onSphere() * (0.5f + 40 * u(rng)));
    // Nearly and exactly vertical.
    const btVector3 b = inBox(0.1f);
    const float tilt = std::pow(10.0f, -6 + 4 * u(rng));
    cast(b, b + btVector3(tilt * (2 * u(rng) - 1), -12, tilt * (2 * u(rng) - 1)));
    cast(b, b - btVector3(0, 12, 0));
    // Straight down a grid line and onto a vertex.
    const btVector3 v = vertex();
    cast(btVector3(v.x(), 8, b.z()), btVector3(v.x(), -8, b.z()));
    cast(btVector3(v.x(), 8, v.z()), btVector3(v.x(), -8, v.z()));
    // Slanting along a grid line, and through a vertex.
    cast(btVector3(v.x(), 7, -ez * 1.3f), btVector3(v.x(), -5, ez * 1.3f));
    cast(btVector3(-ex * 1.2f, 6 * u(rng), v.z()), btVector3(ex * 1.2f, -3 + 4 * u(rng), v.z()));
    const btVector3 c = inBox(0.3f);
    cast(c, c + (v - c) * 1.5f);
    // From outside the grid towards a point on it.
    const btVector3 out(ex * (1.2f + u(rng)) * (u(rng) < 0.5f ? -1 : 1), 10 * u(rng), ez * (2 * u(rng) - 1));
    cast(out, out + (inBox(0) - out) * 2);
  }
  return tally;
}

TEST(HeightGridRay, AgreesWithBulletRayByRay) {
  std::mt19937 rng(20261228);
  const btTransform plain(btMatrix3x3::getIdentity(), btVector3(3, -1, 7));
  const btTransform turned(btQuaternion(btVector3(0.3f, 1, -0.2f).normalized(), 0.8f), btVector3(-12.5f, 4.25f, 30));
  struct Case {
    const char* name;
    int size;
    btVector3 scale;
    const btTransform* pose;
  } cases[] = {{"placed", 9, btVector3(1.5f, 1, 2), &plain},
               {"turned", 12, btVector3(0.75f, 1, 1.25f), &turned},
               {"two samples", 2, btVector3(4, 1, 3), &plain}};
  for (const Case& k : cases) {
    Terrain t(k.size, k.scale, *k.pose, rng);
    const Tally tally = CastAll(t, rng);
    // Every other hit agrees to the bit, edges and grid lines included.
    EXPECT_EQ(tally.disagree, 0) << k.name << ": " << tally.first;
    EXPECT_GT(tally.hits, tally.rays / 5) << k.name;
    std::printf("%s: %d rays, %d hits, %d differ, %d more through a sample\n", k.name, tally.rays, tally.hits,
                tally.disagree, tally.atSample);
  }
}

// Cells read once for a group of rays give each ray, to the bit, what cells
// read afresh give it: wheel lattices of parallel rays, tilted with the car,
// and rays far apart that take the same cache slot in turn.
TEST(HeightGridRay, CellsReadOnceForAGroupGiveEachRayTheSameHit) {
  std::mt19937 rng(424242);
  const btTransform turned(btQuaternion(btVector3(0.1f, 1, 0.05f).normalized(), 0.4f), btVector3(2, -0.5f, 1));
  Terrain t(40, btVector3(1, 1, 1), turned, rng);
  std::uniform_real_distribution<float> u(0, 1);
  phys::GridCellCache cells;
  int hits = 0, rays = 0;
  for (int group = 0; group < 300; ++group) {
    cells.Begin(t.grid, t.object.getWorldTransform());
    const btVector3 down = btVector3(0.3f * (u(rng) - 0.5f), -1, 0.3f * (u(rng) - 0.5f)).normalized();
    const btVector3 centre((u(rng) - 0.5f) * 40, 4 + 2 * u(rng), (u(rng) - 0.5f) * 40);
    std::vector<std::pair<btVector3, btVector3>> lattice;
    for (int k = 0; k < 24; ++k)
      lattice.push_back({centre + btVector3(0.12f * float(k % 3), 0, 0.1f * float(k / 3)), down * (11 + 0.01f * float(k))});
    // Eight cells away: the same slots, other cells.
    for (int k = 0; k < 4; ++k) lattice.push_back({centre + btVector3(8.0f * float(k + 1), 0, 0), down * 12});
    for (const auto& [from, along] : lattice) {
      for (unsigned flags : {0u, unsigned(btTriangleRaycastCallback::kF_FilterBackfaces)}) {
        const btVector3 to = from + along;
        const btTransform fromT(btMatrix3x3::getIdentity(), from), toT(btMatrix3x3::getIdentity(), to);
        Closest fresh(from, to, flags), cached(from, to, flags);
        RayTestHeightGrid(fromT, toT, &t.object, t.object.getWorldTransform(), t.grid, fresh);
        RayTestHeightGrid(fromT, toT, &t.object, t.object.getWorldTransform(), t.grid, cached, &cells);
        ++rays;
        ASSERT_EQ(fresh.hasHit(), cached.hasHit()) << group;
        if (!fresh.hasHit()) continue;
        ++hits;
        EXPECT_EQ(std::memcmp(&fresh.m_closestHitFraction, &cached.m_closestHitFraction, sizeof(btScalar)), 0);
        EXPECT_EQ(std::memcmp(&fresh.m_hitNormalWorld, &cached.m_hitNormalWorld, 3 * sizeof(btScalar)), 0);
        EXPECT_EQ(fresh.part, cached.part);
        EXPECT_EQ(fresh.triangle, cached.triangle);
        EXPECT_EQ(fresh.reports, cached.reports);
      }
    }
  }
  EXPECT_GT(hits, rays / 2);
}

// The query path uses the grid test on a terrain collider; its hits are
// Bullet's, with back faces filtered or kept.
TEST(HeightGridRay, TerrainColliderQueriesMatchBullet) {
  testing::ScopedWorld sw{InstallPhysics};
  std::mt19937 rng(7);
  auto* go = GameObject::Create("terrain");
  go->transform()->SetPosition({-20, 1.5f, -10});
  go->transform()->SetRotation(Quaternion(Vector3(0, 0.6f, 0)));
  auto* tc = go->AddComponent<TerrainCollider>();
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<float> h(17 * 17);
  for (float& v : h) v = 3 * u(rng);
  ASSERT_TRUE(tc->SetHeights(40, 30, 17, h));
  Physics::SyncTransforms();
  const btCollisionObject* o = tc->physicsState()->object.get();
  ASSERT_NE(o, nullptr);
  const bool keep = Physics::queriesHitBackfaces;
  int hits = 0;
  for (bool backfaces : {false, true}) {
    Physics::queriesHitBackfaces = backfaces;
    for (int i = 0; i < 500; ++i) {
      const Vector3 from(-30 + 40 * u(rng), -2 + 8 * u(rng), -15 + 30 * u(rng));
      Vector3 dir(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f);
      if (i % 2) dir = Vector3(0.01f * dir.x, -1, 0.01f * dir.z);
      dir = glm::normalize(dir);
      RaycastHit hit;
      const bool ours = Physics::Raycast(from, dir, hit, 30);
      const btVector3 a = phys::ToBt(from), b = phys::ToBt(from + dir * 30.0f);
      Closest bullet(a, b, backfaces ? 0u : unsigned(btTriangleRaycastCallback::kF_FilterBackfaces));
      btCollisionWorld::rayTestSingle(btTransform(btMatrix3x3::getIdentity(), a),
                                      btTransform(btMatrix3x3::getIdentity(), b), const_cast<btCollisionObject*>(o),
                                      o->getCollisionShape(), o->getWorldTransform(), bullet);
      // A back face seen with back faces off is no hit to the query either.
      const bool expect = bullet.hasHit() && bullet.m_closestHitFraction * 30 > 1e-5f &&
                          (backfaces || bullet.m_hitNormalWorld.dot(b - a) <= 0);
      ASSERT_EQ(ours, expect) << i << " backfaces " << backfaces;
      if (!ours) continue;
      ++hits;
      EXPECT_NEAR(hit.distance, bullet.m_closestHitFraction * 30, 1e-4f) << i;
      EXPECT_LT(glm::length(hit.normal - phys::FromBt(bullet.m_hitNormalWorld.normalized())), 1e-4f) << i;
      EXPECT_EQ(hit.collider, tc);
    }
  }
  Physics::queriesHitBackfaces = keep;
  EXPECT_GT(hits, 100);
}

}  // namespace
}  // namespace eng
