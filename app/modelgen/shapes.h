#pragma once
// Low-poly, flat-shaded shapes for the game's models: every face keeps its
// own vertices and normal, so a box reads as a box and a wheel as facets.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/mathf.h"
#include "platform/render/mesh.h"
#include "platform/render/model.h"

namespace modelgen {

using eng::Color;
using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

// A profile point in a side view: z forward, y up.
using P2 = Vector2;

// Triangles grouped by material slot, in the order the slots were first used.
class MeshBuilder {
 public:
  // A flat polygon (convex, or ear-clipped when not) facing `normal`.
  void Polygon(const std::vector<Vector3>& pts, const Vector3& normal, int material);
  void Tri(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, int material);
  void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, int material);
  // An axis-aligned box, optionally turned by `rot` about its centre.
  void Box(const Vector3& center, const Vector3& size, int material, const Quaternion& rot = Quaternion(1, 0, 0, 0));
  // A box with its top face shrunk by `topInset` on x and z (a cab, a roof).
  void Frustum(const Vector3& center, const Vector3& size, float topInsetX, float topInsetZ, int material);
  // A box whose edges along z are cut by `bevel` (an octagonal section).
  void BevelBox(const Vector3& center, const Vector3& size, float bevel, int material);
  // A side profile (z, y) extruded across x: half width `hwBottom` at the
  // profile's lowest y, `hwTop` at its highest.
  void Extrude(const std::vector<P2>& profile, float hwBottom, float hwTop, int material, int capMaterial = -1,
               float xOffset = 0);
  // A flat-sided cylinder between two points.
  void Cylinder(const Vector3& a, const Vector3& b, float radius, int segments, int material, bool caps = true);
  // A surface turned about the x axis through `center`: profile of (x, radius).
  void Lathe(const Vector3& center, const std::vector<Vector2>& profile, int segments, int material,
             float phase = 0);
  void Sphere(const Vector3& center, const Vector3& radii, int segments, int rings, int material);
  void Cone(const Vector3& base, const Vector3& tip, float radius, int segments, int material);
  // A band following a polyline in the (z, y) plane at half width x0..x1,
  // `thickness` outward from the line's centre of curvature `c` (arches).
  void ArchBand(const std::vector<P2>& arc, P2 c, float thickness, float x0, float x1, int material);

  bool empty() const { return tris_.empty(); }
  // The mesh, with its sub-meshes in slot order, and the slot of each.
  std::shared_ptr<eng::Mesh> Build(const std::string& name, std::vector<int>& materials) const;
  // Moves everything added since `from` (a vertex count) by `m`.
  size_t mark() const { return verts_.size(); }
  void Transform(size_t from, const eng::Matrix4x4& m);
  // Mirrors everything added since `from` across x = 0 (a left part from a right one).
  void MirrorX(size_t from);

 private:
  struct V {
    Vector3 p, n;
    Color c;
  };
  std::vector<V> verts_;
  std::map<int, std::vector<int>> tris_;
  std::vector<int> order_;
};

// A model being assembled: materials by name, nodes with their meshes.
class ModelBuilder {
 public:
  // The slot of a material; an asset path name binds the model to that asset.
  int Material(const std::string& name, const Color& c, bool blend = false, const Color& emissive = Color(0, 0, 0, 1));
  int Node(const std::string& name, int parent, const Vector3& pos, const Quaternion& rot = Quaternion(1, 0, 0, 0),
           const Vector3& scale = Vector3(1));
  void SetMesh(int node, const MeshBuilder& mb);
  void SetRotation(int node, const Quaternion& q) { data_.nodes[size_t(node)].rotation = q; }
  // A node with a mesh, in one call.
  int MeshNode(const std::string& name, int parent, const Vector3& pos, const MeshBuilder& mb,
               const Quaternion& rot = Quaternion(1, 0, 0, 0));
  Vector3 WorldPosition(int node) const;
  const eng::ModelData& data() const { return data_; }
  std::string Glb() const;

 private:
  eng::ModelData data_;
};

// The shared palette: one colour per material, so every model reads as one game.
namespace pal {
inline const Color kTyre{0.09f, 0.09f, 0.1f, 1}, kRubberSide{0.14f, 0.14f, 0.15f, 1};
inline const Color kPlastic{0.16f, 0.16f, 0.18f, 1}, kChrome{0.82f, 0.83f, 0.86f, 1};
inline const Color kRim{0.72f, 0.73f, 0.76f, 1}, kGlass{0.25f, 0.36f, 0.42f, 0.6f};
inline const Color kSeat{0.2f, 0.18f, 0.17f, 1}, kDash{0.12f, 0.12f, 0.13f, 1};
inline const Color kTail{0.75f, 0.06f, 0.05f, 1}, kReverse{0.92f, 0.92f, 0.9f, 1};
inline const Color kPlate{0.95f, 0.93f, 0.85f, 1}, kSteel{0.45f, 0.46f, 0.48f, 1};
inline const Color kWood{0.55f, 0.38f, 0.22f, 1}, kCanvas{0.42f, 0.45f, 0.3f, 1};
}  // namespace pal

}  // namespace modelgen
