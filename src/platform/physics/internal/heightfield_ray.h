#pragma once
// Internal to platform_physics: rays against a height grid without going
// through Bullet's per-triangle callback. Pulls in Bullet.
#include <btBulletCollisionCommon.h>

namespace eng::phys {

// The samples behind a btHeightfieldTerrainShape built with up axis y, float
// heights, a height scale of 1 and unflipped quad edges.
struct HeightGrid {
  const float* heights = nullptr;  // size * size, row after row along z
  int size = 0;                    // samples per side
  float mid = 0;                   // (lowest + highest) / 2: the shape's local zero
  btVector3 scale{1, 1, 1};        // the shape's local scaling (cell size in x and z)
};

// What btCollisionWorld::rayTestSingle gives for that shape on `o` at `t`:
// the same triangles, plane and edge tests, flags, normals and shape info
// reported to `cb`, but only over the cells the ray crosses inside the grid,
// skipping cells the ray passes above or below, and stopping once no later
// cell can be closer.
void RayTestHeightGrid(const btTransform& rayFrom, const btTransform& rayTo, const btCollisionObject* o,
                       const btTransform& t, const HeightGrid& grid, btCollisionWorld::RayResultCallback& cb);

}  // namespace eng::phys
