/*
 * Does the box arithmetic for Bounds, checks and stores triangle lists, derives bounds, normals
 * and tangents from the geometry, and loads meshes from JSON or built-in shapes. Vertices come
 * first: SetTriangles checks indices against them, and the normal and tangent passes then use
 * those indices unchecked. Tangents also need normals and uv in place. An edit to the vertices
 * triggers no recalculation, so callers rerun these steps. MeshFilter sits on top and swaps a
 * shared mesh for a private copy when mesh() is called.
 */
#include "platform/render/mesh.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/render/primitives.h"

namespace eng {

void Bounds::SetMinMax(const Vector3& mn, const Vector3& mx) {
  center = (mn + mx) * 0.5f;
  extents = (mx - mn) * 0.5f;
}
// A default Bounds is a point at the origin, so growing one from there keeps the origin inside.
// RecalculateBounds starts from the first vertex to avoid that.
void Bounds::Encapsulate(const Vector3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
void Bounds::Encapsulate(const Bounds& b) {
  Encapsulate(b.min());
  Encapsulate(b.max());
}
bool Bounds::Contains(const Vector3& p) const {
  Vector3 mn = min(), mx = max();
  return p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
}
bool Bounds::Intersects(const Bounds& b) const {
  Vector3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}
Bounds Bounds::Transformed(const Matrix4x4& m) const {
  Vector3 c = Vector3(m * Vector4(center, 1));
  Vector3 e{0, 0, 0};
  // m[k][i] is column k, row i. Absolute values add up the furthest reach on each axis, so the box
  // encloses the turned one without visiting eight corners: a quarter turn about z takes extents
  // (2, 1, 0) to (1, 2, 0).
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) e[i] += std::abs(m[k][i]) * extents[k];
  Bounds r;
  r.center = c;
  r.extents = e;
  return r;
}

void Mesh::SetSubMeshCount(int n) { submeshes_.resize(size_t(std::max(0, n))); }

std::vector<int> Mesh::triangles() const {
  std::vector<int> out;
  for (auto& s : submeshes_) out.insert(out.end(), s.begin(), s.end());
  return out;
}

bool Mesh::SetTriangles(const std::vector<int>& tris, int submesh, bool resizeToOne) {
  if (tris.size() % 3 != 0) {
    Log::Error("Mesh '" + name + "': triangle list length " + std::to_string(tris.size()) + " is not a multiple of 3");
    return false;
  }
  for (int i : tris)
    if (i < 0 || size_t(i) >= vertices.size()) {
      Log::Error("Mesh '" + name + "': triangle index " + std::to_string(i) + " outside " +
                 std::to_string(vertices.size()) + " vertices");
      return false;
    }
  // The list is checked before this line, so a bad one leaves the sub-meshes as they were. The
  // single empty sub-mesh made here lets index 0 pass the range check on a new mesh.
  if (resizeToOne) submeshes_.assign(1, {});
  if (submesh < 0 || submesh >= subMeshCount()) {
    Log::Error("Mesh '" + name + "': no sub-mesh " + std::to_string(submesh));
    return false;
  }
  submeshes_[size_t(submesh)] = tris;
  return true;
}

// An index out of range gives a shared empty list. Otherwise the reference points into the mesh,
// so don't hold it across a change of the sub-mesh count.
const std::vector<int>& Mesh::GetTriangles(int submesh) const {
  static const std::vector<int> kNone;
  if (submesh < 0 || submesh >= subMeshCount()) return kNone;
  return submeshes_[size_t(submesh)];
}

void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  Vector3 mn = vertices[0], mx = vertices[0];
  for (auto& v : vertices) {
    mn = glm::min(mn, v);
    mx = glm::max(mx, v);
  }
  bounds_.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0, 0, 0));
  for (auto& s : submeshes_)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      const Vector3& a = vertices[size_t(s[i])];
      const Vector3& b = vertices[size_t(s[i + 1])];
      const Vector3& c = vertices[size_t(s[i + 2])];
      Vector3 n = Vec3::Cross(b - a, c - a);  // length = twice the area: the weight
      for (int k = 0; k < 3; ++k) normals[size_t(s[i + size_t(k)])] += n;
    }
  for (auto& n : normals) n = Vec3::Normalized(n);
}

void Mesh::RecalculateTangents() {
  const size_t n = vertices.size();
  if (normals.size() != n || uv.size() != n) {
    Log::Warning("Mesh '" + name + "': tangents need normals and uv for every vertex");
    return;
  }
  std::vector<Vector3> tan(n, Vector3(0)), bit(n, Vector3(0));
  for (auto& s : submeshes_)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      size_t i0 = size_t(s[i]), i1 = size_t(s[i + 1]), i2 = size_t(s[i + 2]);
      Vector3 e1 = vertices[i1] - vertices[i0], e2 = vertices[i2] - vertices[i0];
      Vector2 d1 = uv[i1] - uv[i0], d2 = uv[i2] - uv[i0];
      float det = d1.x * d2.y - d2.x * d1.y;
      // det is twice the signed uv area. Near zero the uv gives no usable direction and 1 / det
      // would blow up, so the triangle is skipped. With d1 = (1, 0) and d2 = (0, 1), det is 1, t
      // is e1 and b is e2.
      if (std::abs(det) < 1e-12f) continue;
      float r = 1.0f / det;
      Vector3 t = (e1 * d2.y - e2 * d1.y) * r;
      Vector3 b = (e2 * d1.x - e1 * d2.x) * r;
      for (size_t k : {i0, i1, i2}) {
        tan[k] += t;
        bit[k] += b;
      }
    }
  tangents.assign(n, Vector4(1, 0, 0, 1));
  for (size_t k = 0; k < n; ++k) {
    const Vector3& nm = normals[k];
    // Takes out the part along the normal so the tangent lies in the surface. A vertex with
    // nothing left keeps the (1, 0, 0, 1) assigned above.
    Vector3 t = Vec3::Normalized(tan[k] - nm * Vec3::Dot(nm, tan[k]));
    if (Vec3::SqrMagnitude(t) == 0) continue;
    // w records whether the bitangent follows cross(normal, tangent) or, with mirrored uv, points
    // the other way.
    float w = Vec3::Dot(Vec3::Cross(nm, t), bit[k]) < 0 ? -1.0f : 1.0f;
    tangents[k] = Vector4(t, w);
  }
}

void Mesh::Clear() {
  vertices.clear();
  normals.clear();
  tangents.clear();
  colors.clear();
  uv.clear();
  uv2.clear();
  submeshes_.clear();
  bounds_ = {};
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
  // Assigning sharedMesh after an earlier call makes the pointers differ, so the next call copies
  // again. Once copied, both point to the instance and later calls return it.
  if (!instance_ || instance_ != sharedMesh) {
    instance_ = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    if (sharedMesh) instance_->name = sharedMesh->name + " Instance";
    instance_->path.clear();
    sharedMesh = instance_;
  }
  return instance_;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> m) {
  // With both pointers equal, mesh() hands back m itself instead of a copy, so edits through it
  // reach the other holders of m.
  instance_ = m;
  sharedMesh = std::move(m);
}

ENG_REGISTER_COMPONENT(MeshFilter);

namespace {
struct MeshFile {
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<Vector2> uv;
  std::vector<int> triangles;
  std::vector<std::vector<int>> submeshes;
  template <class V>
  void Visit(V& v) {
    v.field("vertices", vertices);
    v.field("normals", normals);
    v.field("uv", uv);
    v.field("triangles", triangles);
    v.field("submeshes", submeshes);
  }
};

// <path>.mesh.json: {"vertices", "normals", "uv", "triangles" | "submeshes"}.
// "Primitives/<Name>" is a built-in shape; no file is read.
std::shared_ptr<Resource> LoadMesh(const std::string& path, std::string& error) {
  constexpr std::string_view kPrimitives = "Primitives/";
  if (path.compare(0, kPrimitives.size(), kPrimitives) == 0) {
    auto m = Primitives::Create(std::string_view(path).substr(kPrimitives.size()));
    if (!m) error = "no built-in shape '" + path + "'";
    else m->path = path;
    return m;
  }
  return LoadJsonResource(path, ".mesh.json", error, [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
    MeshFile mf;
    ReadValue(j, mf, ctx);
    auto m = std::make_shared<Mesh>();
    m->name = std::filesystem::path(path).filename().string();
    m->vertices = mf.vertices;
    if (!mf.normals.empty() && mf.normals.size() != mf.vertices.size())
      ctx.Fail("normals and vertices differ in count");
    if (!mf.uv.empty() && mf.uv.size() != mf.vertices.size()) ctx.Fail("uv and vertices differ in count");
    m->normals = mf.normals;
    m->uv = mf.uv;
    // submeshes wins when both keys are given. The count is set first because SetTriangles refuses
    // an index beyond it.
    if (!mf.submeshes.empty()) {
      m->SetSubMeshCount(int(mf.submeshes.size()));
      for (size_t i = 0; i < mf.submeshes.size(); ++i)
        if (!m->SetTriangles(mf.submeshes[i], int(i))) ctx.Fail("bad triangles in sub-mesh " + std::to_string(i));
    } else if (!m->SetTriangles(mf.triangles)) {
      ctx.Fail("bad triangles");
    }
    m->RecalculateBounds();
    // Runs after the triangles are in, as the normals come from them; normals given in the file
    // are kept.
    if (m->normals.empty() && !m->vertices.empty()) m->RecalculateNormals();
    return m;
  });
}

struct MeshLoader {
  MeshLoader() { Resources::RegisterLoader(typeid(Mesh), LoadMesh); }
} g_meshLoader;
}  // namespace

}  // namespace eng
