// Rays against a height grid: a walk over the cells under the ray, each cell's
// two triangles tested with the same arithmetic as Bullet's triangle ray
// callback, so hits agree with Bullet's own terrain ray test.
#include "platform/physics/internal/heightfield_ray.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

namespace eng::phys {
namespace {

// floor and ceil for values well inside int range, without a libm call.
inline int Floor(btScalar v) {
  const int i = int(v);
  return btScalar(i) > v ? i - 1 : i;
}
inline int Ceil(btScalar v) {
  const int i = int(v);
  return btScalar(i) < v ? i + 1 : i;
}

// The cell's corners as the shape's getVertex makes them, and its height
// range with what the walk's tests let in around it.
void FillCell(const HeightGrid& g, int ix, int iz, GridCell& c) {
  const btScalar halfCells = btScalar(g.size - 1) / btScalar(2);
  const btScalar sx = g.scale.x(), sy = g.scale.y(), sz = g.scale.z();
  const float* row0 = g.heights + size_t(iz) * size_t(g.size) + size_t(ix);
  const float* row1 = row0 + g.size;
  const btScalar h00 = (row0[0] - g.mid) * sy, h10 = (row0[1] - g.mid) * sy;
  const btScalar h01 = (row1[0] - g.mid) * sy, h11 = (row1[1] - g.mid) * sy;
  c.lo = std::min(std::min(h00, h10), std::min(h01, h11));
  c.hi = std::max(std::max(h00, h10), std::max(h01, h11));
  const btScalar steep = 1 / std::min(sx, sz);
  // The ray's height where it passes over the cell widened by what the edge
  // tolerance lets in: a ray along a grid line may hit either neighbour.
  c.grow = btScalar(1e-3) * (1 + (c.hi - c.lo) * steep);
  c.tol = btScalar(1e-3) * (c.hi - c.lo + sx + sz);
  const btScalar x0 = (-halfCells + btScalar(ix)) * sx, x1 = (-halfCells + btScalar(ix + 1)) * sx;
  const btScalar z0 = (-halfCells + btScalar(iz)) * sz, z1 = (-halfCells + btScalar(iz + 1)) * sz;
  c.p00.setValue(x0, h00, z0);
  c.p10.setValue(x1, h10, z0);
  c.p01.setValue(x0, h01, z1);
  c.p11.setValue(x1, h11, z1);
  c.planes = false;
}

// btTriangleRaycastCallback::processTriangle's plane of the triangle.
TrianglePlane Plane(const btVector3& vert0, const btVector3& vert1, const btVector3& vert2) {
  const btVector3 v10 = vert1 - vert0, v20 = vert2 - vert0;
  TrianglePlane p;
  p.normal = v10.cross(v20);
  p.dist = vert0.dot(p.normal);
  p.tolerance = p.normal.length2() * btScalar(-0.0001);
  return p;
}

void FillPlanes(GridCell& c) {
  c.lower = Plane(c.p00, c.p01, c.p10);
  c.upper = Plane(c.p10, c.p01, c.p11);
  c.planes = true;
}

struct GridCast {
  btVector3 from, to;  // in the shape's frame
  const btCollisionObject* object;
  const btTransform* pose;
  btCollisionWorld::RayResultCallback* cb;
  unsigned flags;
  btScalar hitFraction;

  // btTriangleRaycastCallback::processTriangle, without the virtual call.
  void Triangle(const btVector3& vert0, const btVector3& vert1, const btVector3& vert2, const TrianglePlane& plane,
                int part, int index) {
    const btScalar distA = plane.normal.dot(from) - plane.dist;
    const btScalar distB = plane.normal.dot(to) - plane.dist;
    if (distA * distB >= btScalar(0)) return;
    if ((flags & btTriangleRaycastCallback::kF_FilterBackfaces) && distA <= btScalar(0)) return;
    const btScalar distance = distA / (distA - distB);
    if (!(distance < hitFraction)) return;
    // The tolerance lets a ray along a shared edge hit one of its triangles.
    const btScalar tolerance = plane.tolerance;
    const btVector3& triangleNormal = plane.normal;
    btVector3 point;
    point.setInterpolate3(from, to, distance);
    const btVector3 v0p = vert0 - point, v1p = vert1 - point;
    if (v0p.cross(v1p).dot(triangleNormal) < tolerance) return;
    const btVector3 v2p = vert2 - point;
    if (v1p.cross(v2p).dot(triangleNormal) < tolerance) return;
    if (v2p.cross(v0p).dot(triangleNormal) < tolerance) return;
    btVector3 normal = triangleNormal.normalized();
    if (!(flags & btTriangleRaycastCallback::kF_KeepUnflippedNormal) && distA <= btScalar(0)) normal = -normal;
    btCollisionWorld::LocalShapeInfo info;
    info.m_shapePart = part;
    info.m_triangleIndex = index;
    btCollisionWorld::LocalRayResult r(object, &info, pose->getBasis() * normal, distance);
    hitFraction = cb->addSingleResult(r, true);
  }
};

}  // namespace

void GridCellCache::Begin(const HeightGrid& grid, const btTransform& t) {
  grid_ = grid;
  inverse_ = t.inverse();
  if (++generation_ == 0) {
    // Wrapped: no slot may pass for filled.
    for (Entry& e : entries_) e.generation = 0;
    generation_ = 1;
  }
}

GridCell& GridCellCache::Get(int ix, int iz) {
  Entry& e = entries_[size_t(((iz & 7) << 3) | (ix & 7))];
  if (e.generation != generation_ || e.ix != ix || e.iz != iz) {
    e.ix = ix;
    e.iz = iz;
    e.generation = generation_;
    FillCell(grid_, ix, iz, e.cell);
  }
  return e.cell;
}

void RayTestHeightGrid(const btTransform& rayFrom, const btTransform& rayTo, const btCollisionObject* o,
                       const btTransform& t, const HeightGrid& g, btCollisionWorld::RayResultCallback& cb,
                       GridCellCache* cells) {
  if (!g.heights || g.size < 2) return;
  const btTransform inv = cells ? cells->inverse() : t.inverse();
  GridCast c{inv * rayFrom.getOrigin(), inv * rayTo.getOrigin(), o, &t, &cb, cb.m_flags, cb.m_closestHitFraction};

  const int cells1 = g.size - 1;
  const btScalar halfCells = btScalar(cells1) / btScalar(2);
  const btScalar sx = g.scale.x(), sy = g.scale.y(), sz = g.scale.z();
  // The ray in cell units, cell (0, 0) at the origin, as Bullet walks it.
  const btScalar ax = c.from.x() / sx + halfCells, az = c.from.z() / sz + halfCells;
  const btScalar dx = c.to.x() / sx + halfCells - ax, dz = c.to.z() / sz + halfCells - az;
  const btScalar dy = c.to.y() / sy - c.from.y() / sy;
  // Bullet takes a ray this short for no ray, and one this steep for a
  // vertical one that stays in its first cell.
  const btScalar flat2 = dx * dx + dz * dz;
  if (flat2 + dy * dy < btScalar(1e-8)) return;
  const bool vertical = flat2 < btScalar(1e-8);
  const btScalar invDx = !vertical && dx != 0 ? 1 / dx : 0, invDz = !vertical && dz != 0 ? 1 / dz : 0;

  // A hit near a cell edge may lie this far (in ray fraction) outside the cell.
  const btScalar slack =
      vertical ? btScalar(1) : btScalar(2e-3) * std::abs(std::abs(dx) >= std::abs(dz) ? invDx : invDz);
  // The part of the ray over the grid, and no farther than a hit already held.
  btScalar tmin = 0, tmax = std::min(btScalar(1), c.hitFraction + slack);
  int ix, iz, stepX = 0, stepZ = 0;
  if (vertical) {
    if (!(ax >= 0 && az >= 0 && ax < btScalar(cells1) && az < btScalar(cells1))) return;
    ix = int(ax);
    iz = int(az);
    if (ix >= cells1 || iz >= cells1) return;
  } else {
    auto clip = [&](btScalar a, btScalar d, btScalar inv) {
      if (d == 0) return a >= 0 && a < btScalar(cells1);  // along a grid line: the cell above it
      btScalar t0 = -a * inv, t1 = (btScalar(cells1) - a) * inv;
      if (t0 > t1) std::swap(t0, t1);
      tmin = std::max(tmin, t0);
      tmax = std::min(tmax, t1);
      return true;
    };
    if (!clip(ax, dx, invDx) || !clip(az, dz, invDz) || !(tmin <= tmax)) return;
    // The cell the ray heads into from its first point over the grid.
    auto first = [&](btScalar a, btScalar d) {
      const btScalar p = a + d * tmin;
      return std::clamp(d < 0 ? Ceil(p) - 1 : Floor(p), 0, cells1 - 1);
    };
    ix = first(ax, dx);
    iz = first(az, dz);
    stepX = dx > 0 ? 1 : dx < 0 ? -1 : 0;
    stepZ = dz > 0 ? 1 : dz < 0 ? -1 : 0;
  }
  const btScalar ly = c.to.y() - c.from.y();
  GridCell fresh;

  for (;;) {
    const btScalar tx = stepX ? (btScalar(ix + (stepX > 0)) - ax) * invDx : BT_LARGE_FLOAT;
    const btScalar tz = stepZ ? (btScalar(iz + (stepZ > 0)) - az) * invDz : BT_LARGE_FLOAT;
    const btScalar t1 = std::min({tx, tz, tmax});

    GridCell* cell = &fresh;
    if (cells)
      cell = &cells->Get(ix, iz);
    else
      FillCell(g, ix, iz, fresh);
    const btScalar grow = cell->grow;
    btScalar ta = 0, tb = 1;
    auto over = [&](btScalar a, btScalar inv, int i) {
      if (inv == 0) return;
      btScalar u = (btScalar(i) - grow - a) * inv, v = (btScalar(i + 1) + grow - a) * inv;
      if (u > v) std::swap(u, v);
      ta = std::max(ta, u);
      tb = std::min(tb, v);
    };
    over(ax, invDx, ix);
    over(az, invDz, iz);
    const btScalar ya = c.from.y() + ly * ta, yb = c.from.y() + ly * tb;
    const btScalar tol = cell->tol;
    if (cell->lo <= std::max(ya, yb) + tol && cell->hi >= std::min(ya, yb) - tol) {
      // The triangles meet on the diagonal where x + z = 1 across the cell:
      // test only those the ray comes near.
      const btScalar ua = (ax + dx * ta - btScalar(ix)) + (az + dz * ta - btScalar(iz));
      const btScalar ub = (ax + dx * tb - btScalar(ix)) + (az + dz * tb - btScalar(iz));
      if (!cell->planes) FillPlanes(*cell);
      if (std::min(ua, ub) <= 1 + 2 * grow) c.Triangle(cell->p00, cell->p01, cell->p10, cell->lower, ix, iz);
      if (std::max(ua, ub) >= 1 - 2 * grow) c.Triangle(cell->p10, cell->p01, cell->p11, cell->upper, ix, iz);
    }

    if (t1 >= tmax) return;
    if (c.hitFraction + slack < t1) return;  // every later cell starts farther
    if (tx < tz) {
      ix += stepX;
      if (ix < 0 || ix >= cells1) return;
    } else {
      iz += stepZ;
      if (iz < 0 || iz >= cells1) return;
    }
  }
}

}  // namespace eng::phys
