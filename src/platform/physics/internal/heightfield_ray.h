#pragma once
// Internal to platform_physics: rays against a height grid without going
// through Bullet's per-triangle callback. Pulls in Bullet.
#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>

namespace eng::phys {

// The samples behind a btHeightfieldTerrainShape built with up axis y, float
// heights, a height scale of 1 and unflipped quad edges.
struct HeightGrid {
  const float* heights = nullptr;  // size * size, row after row along z
  int size = 0;                    // samples per side
  float mid = 0;                   // (lowest + highest) / 2: the shape's local zero
  btVector3 scale{1, 1, 1};        // the shape's local scaling (cell size in x and z)
};

// A triangle's plane as the ray test reads it: the unnormalised normal, its
// offset and the edge tolerance.
struct TrianglePlane {
  btVector3 normal;
  btScalar dist = 0, tolerance = 0;
};

// One cell as the ray test reads it: its height range, its corners and, once
// a ray comes near them, its two triangles' planes.
struct GridCell {
  btScalar lo = 0, hi = 0, grow = 0, tol = 0;
  btVector3 p00, p10, p01, p11;
  bool planes = false;
  TrianglePlane lower, upper;  // (p00, p01, p10) and (p10, p01, p11)
};

// The cells a group of rays reads from one grid, worked out once for all of
// them: a wheel's rays fall on the same few cells. Valid for one grid at one
// pose between Begin calls.
class GridCellCache {
 public:
  void Begin(const HeightGrid& grid, const btTransform& t);
  const btTransform& inverse() const { return inverse_; }
  GridCell& Get(int ix, int iz);

 private:
  struct Entry {
    int ix = 0, iz = 0;
    uint32_t generation = 0;
    GridCell cell;
  };
  // Slots by the cells' low index bits, an 8 x 8 window: a car's rays stay
  // within it, and a cell eight away only refills the slot.
  std::array<Entry, 64> entries_{};
  uint32_t generation_ = 0;
  HeightGrid grid_;
  btTransform inverse_ = btTransform::getIdentity();
};

// What btCollisionWorld::rayTestSingle gives for that shape on `o` at `t`:
// the same triangles, plane and edge tests, flags, normals and shape info
// reported to `cb`, but only over the cells the ray crosses inside the grid,
// skipping cells the ray passes above or below, and stopping once no later
// cell can be closer. With `cells` (begun for this grid and pose) the cells
// come from it, to the bit what they would be worked out afresh.
void RayTestHeightGrid(const btTransform& rayFrom, const btTransform& rayTo, const btCollisionObject* o,
                       const btTransform& t, const HeightGrid& grid, btCollisionWorld::RayResultCallback& cb,
                       GridCellCache* cells = nullptr);

}  // namespace eng::phys
