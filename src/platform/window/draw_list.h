#pragma once
// What one camera draws this frame, built on the CPU with no GL: culled
// renderers batched by mesh and material (every batch is one instanced draw),
// shadow casters for the sun, billboard particles and the terrain. The
// renderer submits it; the benchmark measures it alone.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "platform/render/mesh.h"

namespace eng {
class Camera;
class Light;
class Material;
class Transform;
class TerrainCollider;
}  // namespace eng

namespace eng::win {

struct DrawBatch {
  const Mesh* mesh = nullptr;
  int submesh = 0;
  const Material* material = nullptr;
  bool receiveShadows = true;
  std::vector<Matrix4x4> models;
};

struct Billboard {
  Vector3 position;
  float size;
  Color color;
};

// A spot or point light near the camera, as the lit shader takes it.
struct LocalLight {
  Vector3 position, direction, color;  // color x intensity
  float range, cosHalfAngle;           // below -1.5 for a point light
};

struct DrawStats {
  int drawCalls = 0;
  long long triangles = 0;
  int visibleRenderers = 0;
  int culledRenderers = 0;
};

struct DrawList {
  std::vector<DrawBatch> opaque;
  std::vector<DrawBatch> transparent;  // back to front by first instance
  std::vector<DrawBatch> shadowCasters;
  std::vector<Billboard> particles;
  std::vector<LocalLight> lights;  // the nearest eight, nearest first
  // The sun (a directional light), or null.
  const Light* sun = nullptr;
  Vector3 sunDirection{0, -1, 0};  // where its light travels
  bool shadows = false;
  float shadowDistance = 0;
  DrawStats stats;
  // Empties the list; the batches' instance arrays are kept for the next
  // build, so a steady scene allocates nothing per frame.
  void Clear();
  std::vector<Matrix4x4> TakeModels();

 private:
  std::vector<std::vector<Matrix4x4>> spareModels_;
};

// Bodies are drawn between their last two physics poses, so a car moving at
// a frame rate other than the physics rate does not judder.
class PoseHistory {
 public:
  // Called after every physics step: remembers each body's pose.
  void RecordStep();
  // The world matrix of `t` drawn at `alpha` (0 = the previous step, 1 = the
  // last) between its body's two poses; its own matrix when no body moves it.
  Matrix4x4 WorldMatrix(const Transform* t, float alpha) const;
  // Where the frame stands between the last step and the next, 0..1.
  static float Alpha();
  void Clear() { poses_.clear(); }

 private:
  struct Pose {
    Ref<Transform> body;
    Vector3 prevPos, pos;
    Quaternion prevRot, rot;
    uint64_t step = 0;
  };
  std::unordered_map<const Transform*, Pose> poses_;
  uint64_t steps_ = 0;
};

// Terrain grids turned into meshes once per grid shape.
class TerrainMeshes {
 public:
  // The grid as square tiles (64 cells a side), so the camera culls what it
  // does not see; null when the grid is unusable.
  const std::vector<std::shared_ptr<Mesh>>* Get(const TerrainCollider& t);
  void Clear() { cache_.clear(); }

 private:
  struct Entry {
    Ref<Object> owner;
    const float* heights = nullptr;
    size_t count = 0;
    float width = 0, depth = 0;
    std::vector<std::shared_ptr<Mesh>> tiles;
  };
  std::unordered_map<const TerrainCollider*, Entry> cache_;
};

// Visual particles for the particle systems' counts: each emitted particle
// lives its lifetime, flying out from the system at its start speed.
class ParticleVisuals {
 public:
  void Update(float dt);
  void Append(std::vector<Billboard>& out) const;
  void Clear() { systems_.clear(); }

 private:
  struct P {
    Vector3 pos, vel;
    float age, life, size;
    Color color;
  };
  struct Sys {
    Ref<Object> owner;
    long long seen = 0;
    std::vector<P> ps;
    uint32_t rng = 12345;
  };
  std::unordered_map<const void*, Sys> systems_;
};

// Keeps what the scene draws between frames (renderers in walk order, their
// world matrices, bounds and batches) and walks the hierarchy again only when
// its structure changes (Object::structureVersion()); moves, meshes and
// materials are read every frame.
struct DrawListBuilder {
  DrawListBuilder();
  ~DrawListBuilder();
  DrawListBuilder(const DrawListBuilder&) = delete;
  DrawListBuilder& operator=(const DrawListBuilder&) = delete;

  PoseHistory* poses = nullptr;
  TerrainMeshes* terrain = nullptr;
  const ParticleVisuals* particles = nullptr;
  // The default look of a terrain without a renderer.
  std::shared_ptr<Material> terrainMaterial;
  // Everything `camera` sees; poses drawn at `alpha`.
  void Build(const Camera& camera, float alpha, DrawList& out);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

// The projection the renderer uses for a camera (GL clip space, left-handed
// view with z forward), and the view matrix.
Matrix4x4 ViewMatrix(const Camera& camera);
Matrix4x4 ProjectionMatrix(const Camera& camera, float aspect);

}  // namespace eng::win
