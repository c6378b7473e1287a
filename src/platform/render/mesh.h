#pragma once
// Meshes as data (vertices, triangles per sub-mesh, normals, tangents, UVs)
// and the component that holds one for a renderer.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

// An axis-aligned box.
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};
  Bounds() = default;
  Bounds(const Vector3& c, const Vector3& size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  void SetMinMax(const Vector3& mn, const Vector3& mx);
  void Encapsulate(const Vector3& p);
  void Encapsulate(const Bounds& b);
  bool Contains(const Vector3& p) const;
  bool Intersects(const Bounds& b) const;
  // The box around this one carried through a matrix.
  Bounds Transformed(const Matrix4x4& m) const;
};

class Mesh : public Resource {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector4> tangents;
  std::vector<Color> colors;
  std::vector<Vector2> uv;
  std::vector<Vector2> uv2;
  // A hint only: the mesh is rewritten often.
  bool dynamic = false;

  int subMeshCount() const { return int(submeshes_.size()); }
  void SetSubMeshCount(int n);
  // Every sub-mesh's triangles in order; setting makes one sub-mesh.
  std::vector<int> triangles() const;
  bool SetTriangles(const std::vector<int>& tris) { return SetTriangles(tris, 0, true); }
  // False (and nothing changed) when an index is outside the vertex list, the
  // count is not a multiple of 3, or the sub-mesh does not exist.
  bool SetTriangles(const std::vector<int>& tris, int submesh, bool resizeToOne = false);
  const std::vector<int>& GetTriangles(int submesh) const;

  const Bounds& bounds() const { return bounds_; }
  void SetBounds(const Bounds& b) { bounds_ = b; }
  void RecalculateBounds();
  // Area-weighted, from the triangles' winding (clockwise seen from the front).
  void RecalculateNormals();
  // From positions, normals and uv; needs all three.
  void RecalculateTangents();
  void Clear();

 private:
  std::vector<std::vector<int>> submeshes_;
  Bounds bounds_;
};

class MeshFilter final : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
  // This filter's own copy, made from the shared mesh on first use.
  std::shared_ptr<Mesh> mesh();
  void SetMesh(std::shared_ptr<Mesh> m);

  template <class V>
  void Visit(V& v) {
    v.field("mesh", sharedMesh);
  }

 private:
  std::shared_ptr<Mesh> instance_;
};

}  // namespace eng
