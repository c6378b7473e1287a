/*
 * Builds low-poly models in two stages. The solid shapes of MeshBuilder break down into flat
 * triangles that all pass through Tri, the one place that appends vertices; MirrorX and Transform
 * then edit the tail of that list in place. ModelBuilder collects materials, nodes and meshes by
 * index, so a material must exist before a shape names it and a node before SetMesh fills it.
 * SetMesh has Build turn a MeshBuilder into a mesh with one submesh per material, and Glb packs
 * the whole model into the bytes of a glTF binary.
 */
#include "shapes.h"

#include <algorithm>
#include <cmath>

namespace modelgen {
namespace {

constexpr float kPi = 3.14159265358979f;

// Ear clipping in the polygon's own plane; a convex polygon comes out as a fan.
std::vector<int> Triangulate(const std::vector<Vector3>& pts, const Vector3& normal) {
  // Returns index triples into `pts`, or nothing below three points. A convex pentagon gives
  // (4,0,1) and (4,1,2) by clipping, and the three corners left over give (2,3,4).
  const size_t n = pts.size();
  std::vector<int> out;
  if (n < 3) return out;
  // The helper axis must not be parallel to the normal, or the cross product vanishes and can't be
  // normalised; hence x replaces y for faces that look nearly straight up or down.
  Vector3 u = std::fabs(normal.y) < 0.9f ? glm::normalize(glm::cross(Vector3(0, 1, 0), normal))
                                         : glm::normalize(glm::cross(Vector3(1, 0, 0), normal));
  Vector3 v = glm::cross(normal, u);
  std::vector<Vector2> p(n);
  for (size_t i = 0; i < n; ++i) p[i] = Vector2(glm::dot(pts[i], u), glm::dot(pts[i], v));
  float area = 0;
  for (size_t i = 0; i < n; ++i) {
    const Vector2& a = p[i];
    const Vector2& b = p[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // The signed area tells which way the outline runs. Multiplying each corner test by `s` lets
  // clockwise and counter-clockwise outlines use the same comparisons.
  const float s = area >= 0 ? 1.0f : -1.0f;
  auto cross = [](Vector2 a, Vector2 b, Vector2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); };
  std::vector<int> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = int(i);
  int guard = 0;
  while (idx.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const int ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      // A corner that bends inwards or is almost straight can't be an ear.
      if (cross(p[size_t(ia)], p[size_t(ib)], p[size_t(ic)]) * s <= 1e-9f) continue;
      bool inside = false;
      for (int k : idx) {
        if (k == ia || k == ib || k == ic) continue;
        const Vector2 q = p[size_t(k)];
        // Points on the triangle's border count as inside too, so an ear that touches another
        // corner is put off until later.
        if (cross(p[size_t(ia)], p[size_t(ib)], q) * s >= 0 && cross(p[size_t(ib)], p[size_t(ic)], q) * s >= 0 &&
            cross(p[size_t(ic)], p[size_t(ia)], q) * s >= 0) {
          inside = true;
          break;
        }
      }
      if (inside) continue;
      out.insert(out.end(), {ia, ib, ic});
      // Erasing shifts the indices after `i`, so the search starts again from the first corner.
      idx.erase(idx.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate: fan the rest
  }
  // Normally one triangle is left here.
  for (size_t i = 1; i + 1 < idx.size(); ++i) out.insert(out.end(), {idx[0], idx[i], idx[i + 1]});
  return out;
}

}  // namespace

// `normal` only picks the side. The stored normal is computed from the corners, so callers may
// pass a rough direction, and each face is shaded flat. When the computed one points the other
// way, b and c are swapped so that the winding stays counter-clockwise seen from the normal's
// side.
void MeshBuilder::Tri(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, int material) {
  Vector3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  // Triangles without area have no direction to normalise; shapes rely on this to drop collapsed
  // corners.
  if (len < 1e-10f) return;
  n /= len;
  const bool flip = glm::dot(n, normal) < 0;
  if (flip) n = -n;
  // `order_` keeps materials in order of first use, which later becomes the submesh order.
  if (!tris_.count(material)) order_.push_back(material);
  auto& t = tris_[material];
  // Vertices are not shared between triangles. Flat normals need that, and so does MirrorX, which
  // works on them in threes.
  const int base = int(verts_.size());
  verts_.push_back({a, n, Color::white});
  verts_.push_back({flip ? c : b, n, Color::white});
  verts_.push_back({flip ? b : c, n, Color::white});
  t.insert(t.end(), {base, base + 1, base + 2});
}

void MeshBuilder::Polygon(const std::vector<Vector3>& pts, const Vector3& normal, int material) {
  const auto tri = Triangulate(pts, normal);
  for (size_t i = 0; i + 2 < tri.size(); i += 3)
    Tri(pts[size_t(tri[i])], pts[size_t(tri[i + 1])], pts[size_t(tri[i + 2])], normal, material);
}

// Unlike the other shapes, the side comes from the corner order: the face looks to where a, b, c,
// d run counter-clockwise. Adding both halves' normals gives a fair direction for a slightly bent
// quad, whose triangles then keep their own normals.
void MeshBuilder::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d, int material) {
  Vector3 n = glm::cross(b - a, c - a) + glm::cross(c - a, d - a);
  if (glm::length(n) < 1e-10f) return;
  n = glm::normalize(n);
  Tri(a, b, c, n, material);
  Tri(a, c, d, n, material);
}

// Makes one face per axis and sign. For size (0.06, 0.14, 4), axis 2 and sign +1, the face centre
// is (0, 0, 2) with half edges 0.03 along x and 0.07 along y. `rot` is applied before `c` is
// added, so the box turns about its own centre.
void MeshBuilder::Box(const Vector3& c, const Vector3& size, int material, const Quaternion& rot) {
  const Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int s = -1; s <= 1; s += 2) {
      Vector3 n(0), u(0), v(0);
      n[axis] = float(s);
      u[(axis + 1) % 3] = h[(axis + 1) % 3];
      v[(axis + 2) % 3] = h[(axis + 2) % 3];
      const Vector3 f = n * h[axis];
      const Vector3 rn = rot * n;
      std::vector<Vector3> q = {c + rot * (f - u - v), c + rot * (f - u + v), c + rot * (f + u + v),
                                c + rot * (f + u - v)};
      Polygon(q, rn, material);
    }
}

// `ix` and `iz` are how far the top is drawn in on each side: a width of 2 with ix 0.3 leaves a
// top 1.4 wide. They should not exceed the half sizes, or the top's edges cross over.
void MeshBuilder::Frustum(const Vector3& c, const Vector3& size, float ix, float iz, int material) {
  const Vector3 h = size * 0.5f;
  auto P = [&](float x, float y, float z) { return c + Vector3(x, y, z); };
  const float tx = h.x - ix, tz = h.z - iz;
  Vector3 b[4] = {P(-h.x, -h.y, -h.z), P(h.x, -h.y, -h.z), P(h.x, -h.y, h.z), P(-h.x, -h.y, h.z)};
  Vector3 t[4] = {P(-tx, h.y, -tz), P(tx, h.y, -tz), P(tx, h.y, tz), P(-tx, h.y, tz)};
  Polygon({b[0], b[1], b[2], b[3]}, Vector3(0, -1, 0), material);
  Polygon({t[0], t[1], t[2], t[3]}, Vector3(0, 1, 0), material);
  for (int i = 0; i < 4; ++i) {
    const Vector3 mid = (b[i] + b[(i + 1) % 4] + t[i] + t[(i + 1) % 4]) * 0.25f;
    Vector3 n = glm::cross(b[(i + 1) % 4] - b[i], t[i] - b[i]);
    // The cross product's sign depends on the edge order, so it is checked against the direction
    // from the centre to the face.
    if (glm::dot(n, mid - c) < 0) n = -n;
    n = glm::normalize(n);
    Polygon({b[i], b[(i + 1) % 4], t[(i + 1) % 4], t[i]}, n, material);
  }
}

void MeshBuilder::BevelBox(const Vector3& c, const Vector3& size, float bevel, int material) {
  const float hx = size.x * 0.5f, hy = size.y * 0.5f, hz = size.z * 0.5f;
  // Capping at 0.9 of the half sizes keeps a flat strip on each side: for 0.2 by 0.1 and bevel
  // 0.06, b becomes 0.045 and the upright sides keep 0.01. Depth plays no part because only the
  // edges along z are bevelled.
  const float b = std::min({bevel, hx * 0.9f, hy * 0.9f});
  std::vector<Vector2> sec = {{-hx + b, -hy}, {hx - b, -hy}, {hx, -hy + b}, {hx, hy - b},
                              {hx - b, hy},   {-hx + b, hy}, {-hx, hy - b}, {-hx, -hy + b}};
  std::vector<Vector3> front, back;
  for (const auto& s : sec) {
    front.push_back(c + Vector3(s.x, s.y, hz));
    back.push_back(c + Vector3(s.x, s.y, -hz));
  }
  Polygon(front, Vector3(0, 0, 1), material);
  Polygon(back, Vector3(0, 0, -1), material);
  for (size_t i = 0; i < sec.size(); ++i) {
    const size_t j = (i + 1) % sec.size();
    const Vector2 mid = (sec[i] + sec[j]) * 0.5f;
    Vector3 n = glm::normalize(Vector3(sec[j].y - sec[i].y, sec[i].x - sec[j].x, 0));
    if (glm::dot(n, Vector3(mid.x, mid.y, 0)) < 0) n = -n;
    Tri(back[i], back[j], front[j], n, material);
    Tri(back[i], front[j], front[i], n, material);
  }
}

// The profile's x becomes the model's z and its y stays y; the outline is then spread sideways by
// a half width that changes evenly with height. A negative `capMaterial` means the caps take the
// wall material.
void MeshBuilder::Extrude(const std::vector<P2>& prof, float hwBottom, float hwTop, int material, int capMaterial,
                          float xOffset) {
  if (prof.size() < 3) return;
  if (capMaterial < 0) capMaterial = material;
  float y0 = prof[0].y, y1 = prof[0].y;
  P2 centre(0, 0);
  for (const auto& p : prof) {
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
    centre += p;
  }
  centre /= float(prof.size());
  float area = 0;
  for (size_t i = 0; i < prof.size(); ++i) {
    const P2 a = prof[i], b = prof[(i + 1) % prof.size()];
    area += a.x * b.y - b.x * a.y;
  }
  const float orient = area >= 0 ? 1.0f : -1.0f;
  // From 0.8 at the bottom to 0.6 at the top, a point halfway up gets 0.7. A profile without
  // height would divide by zero and uses the bottom width.
  auto hw = [&](float y) { return y1 > y0 ? hwBottom + (hwTop - hwBottom) * (y - y0) / (y1 - y0) : hwBottom; };
  std::vector<Vector3> L, R;
  for (const auto& p : prof) {
    L.emplace_back(xOffset - hw(p.y), p.y, p.x);
    R.emplace_back(xOffset + hw(p.y), p.y, p.x);
  }
  // The caps lean in when the top is narrower.
  const float lean = (y1 > y0) ? (hwTop - hwBottom) / (y1 - y0) : 0;
  Polygon(R, glm::normalize(Vector3(1, -lean, 0)), capMaterial);
  Polygon(L, glm::normalize(Vector3(-1, -lean, 0)), capMaterial);
  for (size_t i = 0; i < prof.size(); ++i) {
    const size_t j = (i + 1) % prof.size();
    const P2 e = prof[j] - prof[i];
    // Outward is to the right of an edge of a counter-clockwise outline (z
    // across, y up), which holds for concave outlines such as wheel arches.
    Vector3 n = Vector3(0, -e.x, e.y) * orient;
    if (glm::length(n) < 1e-8f) continue;
    n = glm::normalize(n);
    Tri(L[i], L[j], R[j], n, material);
    Tri(L[i], R[j], R[i], n, material);
  }
}

// `a` and `b` must differ, since the axis is normalised. Without caps the result is an open tube
// that shows only from outside.
void MeshBuilder::Cylinder(const Vector3& a, const Vector3& b, float r, int seg, int material, bool caps) {
  const Vector3 axis = glm::normalize(b - a);
  Vector3 u = std::fabs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, Vector3(0, 1, 0)))
                                       : glm::normalize(glm::cross(axis, Vector3(1, 0, 0)));
  Vector3 v = glm::cross(axis, u);
  std::vector<Vector3> ca, cb;
  for (int i = 0; i < seg; ++i) {
    // The half step puts the middle of a side, not a corner, on the u axis: with four segments the
    // corners fall at 45 degrees and the sides face squarely along u and v.
    const float t = 2 * kPi * (float(i) + 0.5f) / float(seg);
    const Vector3 o = (u * std::cos(t) + v * std::sin(t)) * r;
    ca.push_back(a + o);
    cb.push_back(b + o);
  }
  for (int i = 0; i < seg; ++i) {
    const int j = (i + 1) % seg;
    const Vector3 mid = (ca[size_t(i)] + ca[size_t(j)]) * 0.5f - a;
    const Vector3 n = glm::normalize(mid);
    Tri(ca[size_t(i)], ca[size_t(j)], cb[size_t(j)], n, material);
    Tri(ca[size_t(i)], cb[size_t(j)], cb[size_t(i)], n, material);
  }
  if (caps) {
    Polygon(ca, -axis, material);
    Polygon(cb, axis, material);
  }
}

// Turns a profile about the x axis: its x is the place along the axis and its y the radius. The
// profile's direction decides the side: running towards +x the surface faces away from the axis,
// running back it faces inwards, as for a bore. A radius of 0 is allowed, as Tri drops the
// collapsed half.
void MeshBuilder::Lathe(const Vector3& c, const std::vector<Vector2>& prof, int seg, int material, float phase) {
  for (size_t k = 0; k + 1 < prof.size(); ++k) {
    const Vector2 p0 = prof[k], p1 = prof[k + 1];
    for (int i = 0; i < seg; ++i) {
      const float t0 = 2 * kPi * float(i) / float(seg) + phase, t1 = 2 * kPi * float(i + 1) / float(seg) + phase;
      auto at = [&](const Vector2& p, float t) { return c + Vector3(p.x, p.y * std::cos(t), p.y * std::sin(t)); };
      const Vector3 a = at(p0, t0), b = at(p0, t1), d = at(p1, t0), e = at(p1, t1);
      // Outward: away from the axis, or along x where the profile is a disc.
      const float tm = (t0 + t1) * 0.5f;
      const Vector3 radial(0, std::cos(tm), std::sin(tm));
      const Vector2 edge = p1 - p0;
      Vector3 n = radial * (edge.x) - Vector3(edge.y, 0, 0);
      if (glm::length(n) < 1e-8f) continue;
      n = glm::normalize(n);
      Tri(a, b, e, n, material);
      Tri(a, e, d, n, material);
    }
  }
}

void MeshBuilder::Sphere(const Vector3& c, const Vector3& r, int seg, int rings, int material) {
  auto at = [&](int i, int k) {
    const float th = kPi * float(k) / float(rings), ph = 2 * kPi * float(i) / float(seg);
    return Vector3(std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph));
  };
  for (int k = 0; k < rings; ++k)
    for (int i = 0; i < seg; ++i) {
      const Vector3 a = at(i, k), b = at(i + 1, k), d = at(i, k + 1), e = at(i + 1, k + 1);
      const Vector3 n = glm::normalize(a + b + d + e);
      auto w = [&](const Vector3& p) { return c + p * r; };
      // At the poles one edge of the patch shrinks to a point, so the first and last rings get one
      // triangle per segment. Eight segments and five rings make 8 * (2 * 5 - 2) = 64 triangles.
      if (k > 0) Tri(w(a), w(b), w(e), n, material);
      if (k < rings - 1) Tri(w(a), w(e), w(d), n, material);
    }
}

void MeshBuilder::Cone(const Vector3& base, const Vector3& tip, float r, int seg, int material) {
  const Vector3 axis = glm::normalize(tip - base);
  Vector3 u = std::fabs(axis.y) < 0.9f ? glm::normalize(glm::cross(axis, Vector3(0, 1, 0)))
                                       : glm::normalize(glm::cross(axis, Vector3(1, 0, 0)));
  Vector3 v = glm::cross(axis, u);
  std::vector<Vector3> ring;
  for (int i = 0; i < seg; ++i) {
    const float t = 2 * kPi * float(i) / float(seg);
    ring.push_back(base + (u * std::cos(t) + v * std::sin(t)) * r);
  }
  for (int i = 0; i < seg; ++i) {
    const Vector3& a = ring[size_t(i)];
    const Vector3& b = ring[size_t((i + 1) % seg)];
    // The slight push along the axis is only a hint for the side; Tri works out the true slope.
    Tri(a, b, tip, glm::normalize((a + b) * 0.5f - base + axis * 0.3f * r), material);
  }
  Polygon(ring, -axis, material);
}

// Follows `arc` with a band `th` thick, measured away from `c`, between x0 and x1. Quad takes its
// side from the corner order, so the outer face looks towards +x when the arc runs
// counter-clockwise about `c`, with z across and y up. No arc point may coincide with `c`.
void MeshBuilder::ArchBand(const std::vector<P2>& arc, P2 c, float th, float x0, float x1, int material) {
  for (size_t i = 0; i + 1 < arc.size(); ++i) {
    const P2 a = arc[i], b = arc[i + 1];
    const P2 na = glm::normalize(a - c), nb = glm::normalize(b - c);
    const P2 ao = a + na * th, bo = b + nb * th;
    auto V3 = [](float x, P2 p) { return Vector3(x, p.y, p.x); };
    const P2 m = glm::normalize((na + nb) * 0.5f);
    // Outer face (off the body side), the top of the band, its underside.
    Quad(V3(x1, a), V3(x1, b), V3(x1, bo), V3(x1, ao), material);
    Tri(V3(x0, ao), V3(x0, bo), V3(x1, bo), Vector3(0, m.y, m.x), material);
    Tri(V3(x0, ao), V3(x1, bo), V3(x1, ao), Vector3(0, m.y, m.x), material);
    Tri(V3(x0, a), V3(x1, b), V3(x0, b), Vector3(0, -m.y, -m.x), material);
    Tri(V3(x0, a), V3(x1, a), V3(x1, b), Vector3(0, -m.y, -m.x), material);
  }
}

// Mirrors in place and adds no copy. `from` is a vertex index and must be a multiple of three, or
// the swaps below would mix neighbouring triangles. The index lists stay valid because only vertex
// data changes places.
void MeshBuilder::MirrorX(size_t from) {
  for (size_t i = from; i < verts_.size(); ++i) {
    verts_[i].p.x = -verts_[i].p.x;
    verts_[i].n.x = -verts_[i].n.x;
  }
  // Every triangle owns three vertices in a row: swap two to keep the winding.
  for (size_t i = from; i + 2 < verts_.size(); i += 3) std::swap(verts_[i + 1], verts_[i + 2]);
}

void MeshBuilder::Transform(size_t from, const eng::Matrix4x4& m) {
  // The inverse transpose keeps normals upright on their faces under uneven scaling, so `m` must
  // be invertible. Vertex order is untouched: a mirroring matrix would leave the winding against
  // the normals, a case MirrorX handles by its swap.
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  for (size_t i = from; i < verts_.size(); ++i) {
    verts_[i].p = Vector3(m * eng::Vector4(verts_[i].p, 1));
    verts_[i].n = glm::normalize(nm * verts_[i].n);
  }
}

// Submesh i is drawn with materials[i]; the caller has to keep the two together.
std::shared_ptr<eng::Mesh> MeshBuilder::Build(const std::string& name, std::vector<int>& materials) const {
  auto m = std::make_shared<eng::Mesh>();
  m->name = name;
  for (const auto& v : verts_) {
    m->vertices.push_back(v.p);
    m->normals.push_back(v.n);
  }
  m->SetSubMeshCount(int(order_.size()));
  materials.clear();
  for (size_t i = 0; i < order_.size(); ++i) {
    m->SetTriangles(tris_.at(order_[i]), int(i));
    materials.push_back(order_[i]);
  }
  m->RecalculateBounds();
  return m;
}

// A known name returns its first index and ignores the other arguments, so the first call sets the
// colour. An alpha below 1 turns blending on by itself.
int ModelBuilder::Material(const std::string& name, const Color& c, bool blend, const Color& emissive) {
  for (size_t i = 0; i < data_.materials.size(); ++i)
    if (data_.materials[i].name == name) return int(i);
  eng::ModelMaterial m;
  m.name = name;
  m.baseColor = c;
  m.blend = blend || c.a < 1;
  m.emissive = emissive;
  m.roughness = 0.8f;
  data_.materials.push_back(m);
  return int(data_.materials.size()) - 1;
}

// `parent` is the index of an earlier node, or -1 for a root. Nodes are only appended, so returned
// indices stay good.
int ModelBuilder::Node(const std::string& name, int parent, const Vector3& pos, const Quaternion& rot,
                       const Vector3& scale) {
  eng::ModelNode n;
  n.name = name;
  n.parent = parent;
  n.position = pos;
  n.rotation = rot;
  n.scale = scale;
  data_.nodes.push_back(n);
  return int(data_.nodes.size()) - 1;
}

// An empty builder leaves the node without a mesh, so it can serve as a plain joint. Sharing needs
// exactly equal positions, triangles and materials; the shared mesh keeps the name of the node
// that made it first.
void ModelBuilder::SetMesh(int node, const MeshBuilder& mb) {
  if (mb.empty()) return;
  std::vector<int> mats;
  auto mesh = mb.Build(data_.nodes[size_t(node)].name, mats);
  // Parts made twice alike (the wheels of one side) share one mesh.
  for (size_t i = 0; i < data_.meshes.size(); ++i) {
    const eng::Mesh& o = *data_.meshes[i];
    if (data_.meshMaterials[i] != mats || o.vertices != mesh->vertices || o.subMeshCount() != mesh->subMeshCount())
      continue;
    bool same = true;
    for (int s = 0; s < o.subMeshCount() && same; ++s) same = o.GetTriangles(s) == mesh->GetTriangles(s);
    if (same) {
      data_.nodes[size_t(node)].mesh = int(i);
      return;
    }
  }
  data_.meshes.push_back(mesh);
  data_.meshMaterials.push_back(mats);
  data_.nodes[size_t(node)].mesh = int(data_.meshes.size()) - 1;
}

int ModelBuilder::MeshNode(const std::string& name, int parent, const Vector3& pos, const MeshBuilder& mb,
                           const Quaternion& rot) {
  const int n = Node(name, parent, pos, rot);
  SetMesh(n, mb);
  return n;
}

Vector3 ModelBuilder::WorldPosition(int node) const {
  eng::Matrix4x4 m(1);
  std::vector<int> chain;
  for (int i = node; i >= 0; i = data_.nodes[size_t(i)].parent) chain.push_back(i);
  // The chain was gathered from the node upwards, so it is walked backwards to apply the root
  // first. A node at (0, 1, 0) under a parent at (2, 0, 0) with scale 2 ends at (2, 2, 0).
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const auto& n = data_.nodes[size_t(*it)];
    m = m * glm::translate(eng::Matrix4x4(1), n.position) * glm::mat4_cast(n.rotation) *
        glm::scale(eng::Matrix4x4(1), n.scale);
  }
  return Vector3(m[3]);
}

std::string ModelBuilder::Glb() const {
  // Only the materials some mesh uses go into the file.
  eng::ModelData d = data_;
  // Maps old material indices to new ones, -1 meaning not used yet. If the meshes list {2} and {0,
  // 2}, material 2 becomes 0 and material 0 becomes 1. This works on a copy, so the indices
  // callers hold remain valid.
  std::vector<int> remap(d.materials.size(), -1);
  d.materials.clear();
  for (auto& mats : d.meshMaterials)
    for (int& k : mats) {
      if (remap[size_t(k)] < 0) {
        remap[size_t(k)] = int(d.materials.size());
        d.materials.push_back(data_.materials[size_t(k)]);
      }
      k = remap[size_t(k)];
    }
  std::string out, error;
  eng::WriteGlb(d, out, error);
  return out;
}

}  // namespace modelgen
