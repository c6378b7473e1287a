#pragma once
// Colliders. A collider belongs to the nearest Rigidbody at or above its
// object (the body's compound shape); without one it is static. Triggers never
// push anything: they report overlaps through OnTriggerEnter/Stay/Exit.
//
// Shape settings are read through accessors and changed through setters, so
// the physics world hears of every change at once.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflect.h"
#include "platform/core/resources.h"
#include "platform/math/mathf.h"
#include "platform/render/mesh.h"  // Bounds, Mesh

namespace eng {

class Rigidbody;
namespace phys {
struct ColliderState;
class PhysicsWorld;
}  // namespace phys

// How two colliders' coefficients combine; of two different rules the one
// later in this list wins.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

struct PhysicMaterial {
  // Bullet knows one friction coefficient per contact: dynamicFriction is it.
  // staticFriction is kept for data and read by nothing in the solver.
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0.0f;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  template <class V>
  void Visit(V& v) {
    v.field("dynamicFriction", dynamicFriction);
    v.field("staticFriction", staticFriction);
    v.field("bounciness", bounciness);
    v.field("frictionCombine", frictionCombine);
    v.field("bounceCombine", bounceCombine);
  }
};

class Collider : public Behaviour {
 public:
  static constexpr uint8_t kPhysicsKind = 2;
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void SetIsTrigger(bool t);
  const PhysicMaterial& material() const { return material_; }
  void SetMaterial(const PhysicMaterial& m);

  // The body this collider moves with, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the shape as it stands in the physics world.
  Bounds bounds() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // For a part that moves inside its body every step (a wheel's rim): sets
  // the transform's local pose and, for a solid child of a body with unit
  // scales down to it, the body's shape takes the pose from the local poses
  // below the body at once, without the sync's round trip through the
  // world. Otherwise the sync places it as for any move.
  void SetLocalPoseInBody(const Vector3& localPosition, const Quaternion& localRotation);

  // Internal: the physics world's record of this collider (null when out).
  phys::ColliderState* physicsState() const { return state_; }

 protected:
  Collider() = default;
  // Shape settings changed: rebuild the shape before the next step or query.
  void MarkShapeDirty();
  template <class V>
  void VisitCommon(V& v) {
    v.field("isTrigger", isTrigger_);
    v.field("material", material_);
  }

 private:
  friend class phys::PhysicsWorld;
  bool isTrigger_ = false;
  PhysicMaterial material_;
  phys::ColliderState* state_ = nullptr;
};

class BoxCollider final : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  const Vector3& size() const { return size_; }
  void SetSize(const Vector3& s);

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("center", center_);
    v.field("size", size_);
  }

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("center", center_);
    v.field("radius", radius_);
  }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
 public:
  const Vector3& center() const { return center_; }
  void SetCenter(const Vector3& c);
  float radius() const { return radius_; }
  void SetRadius(float r);
  // End to end, caps included; never less than 2 * radius in effect.
  float height() const { return height_; }
  void SetHeight(float h);
  // The long axis: 0 = x, 1 = y, 2 = z.
  int direction() const { return direction_; }
  void SetDirection(int d);

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("center", center_);
    v.field("radius", radius_);
    v.field("height", height_);
    v.field("direction", direction_);
  }

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// A mesh collider takes its triangles from a Mesh (all sub-meshes), or from
// inline vertices/triangles/uv as a scene file gives them. A face is
// front-facing where it winds clockwise seen from outside (the frame is
// left-handed). uv, when it has one entry per vertex, gives ray hits their
// texture coordinate.
class MeshCollider final : public Collider {
 public:
  // Convex: the hull of the vertices, usable on moving bodies. A non-convex
  // mesh on a dynamic body falls back to its hull with a warning.
  bool convex() const { return convex_; }
  void SetConvex(bool c);
  // The mesh in use, or null when the inline data serves.
  const Mesh* sharedMesh() const { return sharedMesh_.get(); }
  void SetMesh(std::shared_ptr<Mesh> m);
  void SetMesh(std::vector<Vector3> vertices, std::vector<int> triangles, std::vector<Vector2> uv = {});
  // Re-reads the mesh after it was changed in place.
  void RefreshMesh() { MarkShapeDirty(); }

  // Internal: the triangles as used.
  void MeshData(std::vector<Vector3>& vertices, std::vector<int>& triangles, std::vector<Vector2>& uv) const;

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("convex", convex_);
    v.field("sharedMesh", sharedMesh_);
    v.field("vertices", vertices_);
    v.field("triangles", triangles_);
    v.field("uv", uv_);
  }

 private:
  bool convex_ = false;
  std::shared_ptr<Mesh> sharedMesh_;
  std::vector<Vector3> vertices_;
  std::vector<int> triangles_;
  std::vector<Vector2> uv_;
};

enum class TerrainGenerator { Heights, Flat, Sine };

// A height grid over x (width) and z (depth), starting at the object's
// origin, which is the grid's minimum corner. Heights are metres above the
// object, row by row: heights[iz * resolution + ix]. Static only.
// Generators fill the grid when no heights are given: Flat (all zero) or Sine
// (amplitude * sin(2 pi x / wavelength) * sin(2 pi z / wavelength)).
class TerrainCollider final : public Collider {
 public:
  // A grid too big to copy is shared, read-only, by whoever reads the ground
  // (the world, the physics shape, the ray test, the drawn terrain).
  using HeightArray = std::shared_ptr<const std::vector<float>>;

  float width() const { return width_; }
  float depth() const { return depth_; }
  int resolution() const { return resolution_; }  // samples per side, >= 2
  // The grid given (by SetHeights or the scene), or empty.
  const std::vector<float>& heights() const { return given_ ? *given_ : heights_; }
  // Sets the whole grid; false (and nothing changed) when heights.size() is not
  // resolution * resolution, resolution < 2 or a size is not positive.
  bool SetHeights(float width, float depth, int resolution, std::vector<float> heights);
  // The same, keeping a reference to `heights` rather than a copy.
  bool SetHeights(float width, float depth, int resolution, HeightArray heights);
  void SetGenerator(TerrainGenerator g, float amplitude = 0, float wavelength = 10);
  // Height of the surface (world y) under a world point, bilinear between
  // samples; the object's y when outside the grid.
  float SampleHeight(const Vector3& worldPoint) const;

  template <class V>
  void Visit(V& v) {
    VisitCommon(v);
    v.field("width", width_);
    v.field("depth", depth_);
    v.field("resolution", resolution_);
    v.field("heights", heights_);
    v.field("generator", generator_);
    v.field("amplitude", amplitude_);
    v.field("wavelength", wavelength_);
  }

  // The grid as used: generated or checked (internal, for the physics world
  // and the drawn terrain); empty when unusable.
  const std::vector<float>& EffectiveHeights() const;
  // The same array, for a holder that must keep it alive; null when unusable.
  const HeightArray& SharedEffectiveHeights() const;

 private:
  float width_ = 100;
  float depth_ = 100;
  int resolution_ = 2;
  std::vector<float> heights_;  // as the scene gives them
  HeightArray given_;           // as SetHeights gives them; wins over heights_
  TerrainGenerator generator_ = TerrainGenerator::Heights;
  float amplitude_ = 0;
  float wavelength_ = 10;
  mutable HeightArray effective_;
  mutable bool effectiveValid_ = false;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::PhysicMaterialCombine, "Average", "Minimum", "Multiply", "Maximum");
ENG_ENUM_NAMES(eng::TerrainGenerator, "Heights", "Flat", "Sine");
