/*
 * Builds the built-in meshes from code. Create picks a shape by name, and the shape functions
 * append vertices and triangles to one Builder, whose Done moves the vertex data into a shared
 * Mesh and so must come last. Flat faces go through Quad, round sides through Lathe and end caps
 * through Disc. They all give Tri an outward direction, which settles the winding whatever order
 * the corners came in.
 */
#include "platform/render/primitives.h"

#include <array>
#include <cmath>
#include <string>

namespace eng {
namespace {

struct Builder {
  Mesh m;
  std::vector<int> tris;
  int Vert(const Vector3& p, const Vector3& n, const Vector2& uv) {
    m.vertices.push_back(p);
    m.normals.push_back(n);
    m.uv.push_back(uv);
    return int(m.vertices.size()) - 1;
  }
  // Front faces wind clockwise seen from the front, so cross(b - a, c - a)
  // points out; flip a triangle that came out the other way round.
  void Tri(int a, int b, int c, const Vector3& outward) {
    const Vector3& pa = m.vertices[size_t(a)];
    Vector3 n = glm::cross(m.vertices[size_t(b)] - pa, m.vertices[size_t(c)] - pa);
    if (glm::dot(n, outward) < 0) std::swap(b, c);
    tris.insert(tris.end(), {a, b, c});
  }
  // A flat face from four corners in order round its edge.
  void Quad(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& n) {
    // Each face gets corners of its own, because a shared corner could hold only one normal and
    // the edge would shade as if rounded. A box therefore has 6 x 4 = 24 vertices, not 8.
    int a = Vert(p0, n, {0, 0}), b = Vert(p1, n, {0, 1}), c = Vert(p2, n, {1, 1}), d = Vert(p3, n, {1, 0});
    Tri(a, b, c, n);
    Tri(a, c, d, n);
  }
  std::shared_ptr<Mesh> Done(std::string_view name) {
    auto out = std::make_shared<Mesh>(std::move(m));
    out->name = std::string(name);
    out->SetTriangles(tris);
    out->RecalculateBounds();
    return out;
  }
};

void Box(Builder& b) {
  const float h = 0.5f;
  for (int axis = 0; axis < 3; ++axis)
    for (int s = -1; s <= 1; s += 2) {
      Vector3 n(0), u(0), v(0);
      n[axis] = float(s);
      u[(axis + 1) % 3] = h;
      v[(axis + 2) % 3] = h;
      Vector3 c = n * h;
      b.Quad(c - u - v, c - u + v, c + u + v, c + u - v, n);
    }
}

// A surface of revolution about y from a profile of (radius, y, normal).
void Lathe(Builder& b, const std::vector<std::array<float, 4>>& profile, int segments) {
  const int rows = int(profile.size());
  int base = int(b.m.vertices.size());
  for (int i = 0; i < rows; ++i) {
    // Runs up to and including segments: the last column repeats the first one's position so that
    // u can end at 1 instead of jumping back to 0 across the final strip.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * Mathf::PI * float(s) / float(segments);
      Vector3 dir(std::sin(a), 0, std::cos(a));
      const auto& p = profile[size_t(i)];
      Vector3 n = glm::normalize(dir * p[2] + Vector3(0, p[3], 0));
      b.Vert(dir * p[0] + Vector3(0, p[1], 0), n, {float(s) / float(segments), float(i) / float(rows - 1)});
    }
  }
  for (int i = 0; i + 1 < rows; ++i)
    for (int s = 0; s < segments; ++s) {
      // A row holds segments + 1 vertices, so c sits directly after a in the next row. With 24
      // segments, base 0, i = 1 and s = 2, a is 27 and c is 52.
      int a = base + i * (segments + 1) + s, c = a + segments + 1;
      Vector3 out = b.m.normals[size_t(a)] + b.m.normals[size_t(c + 1)];
      if (glm::dot(out, out) < 1e-8f) out = b.m.vertices[size_t(a)];
      // Where a row has radius 0 its vertices coincide, and the triangle with an edge along that
      // row would have no area. At the cone's tip c equals c + 1, so only the first triangle of
      // each strip is kept.
      if (b.m.vertices[size_t(a)] != b.m.vertices[size_t(a + 1)]) b.Tri(a, a + 1, c + 1, out);
      if (b.m.vertices[size_t(c)] != b.m.vertices[size_t(c + 1)]) b.Tri(a, c + 1, c, out);
    }
}

// A fan round a centre vertex. The rim is not shared with the lathe's side, so the edge stays
// sharp; the sign of ny decides which way the cap faces.
void Disc(Builder& b, float y, float r, float ny, int segments) {
  Vector3 n(0, ny, 0);
  int centre = b.Vert({0, y, 0}, n, {0.5f, 0.5f});
  int first = int(b.m.vertices.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * Mathf::PI * float(s) / float(segments);
    b.Vert({std::sin(a) * r, y, std::cos(a) * r}, n, {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) b.Tri(centre, first + s, first + s + 1, n);
}

}  // namespace

const std::vector<const char*>& Primitives::Names() {
  static const std::vector<const char*> names = {"Box", "Sphere", "Cylinder", "Capsule", "Cone", "Wedge", "Plane", "Quad"};
  return names;
}

std::shared_ptr<Mesh> Primitives::Create(std::string_view name) {
  Builder b;
  const int seg = 24;
  if (name == "Box") {
    Box(b);
  } else if (name == "Sphere" || name == "Capsule") {
    // A capsule is a sphere split at its equator with the halves 1 m apart.
    const float shift = name == "Capsule" ? 0.5f : 0.0f;
    std::vector<std::array<float, 4>> prof;
    const int rings = 12;
    for (int i = 0; i <= rings; ++i) {
      float t = Mathf::PI * float(i) / float(rings);  // 0 at the bottom
      float r = 0.5f * std::sin(t), y = -0.5f * std::cos(t);
      float off = i < rings / 2 ? -shift : (i > rings / 2 ? shift : 0.0f);
      // The equator goes in twice, once for each half. For a capsule that makes rows at y = -0.5
      // and y = 0.5, both of radius 0.5, and Lathe joins them into the straight wall. The poles
      // end at -1 and 1, giving the 2 m height.
      if (i == rings / 2 && shift > 0) {
        prof.push_back({r, y - shift, std::sin(t), -std::cos(t)});
        off = shift;
      }
      prof.push_back({r, y + off, std::sin(t), -std::cos(t)});
    }
    Lathe(b, prof, seg);
  } else if (name == "Cylinder") {
    Lathe(b, {{0.5f, -1, 1, 0}, {0.5f, 1, 1, 0}}, seg);
    Disc(b, 1, 0.5f, 1, seg);
    Disc(b, -1, 0.5f, -1, seg);
  } else if (name == "Cone") {
    // The side runs from (0.5, -0.5) to (0, 0.5), so its normal is perpendicular to (-0.5, 1):
    // about (0.894, 0.447), the cosine and sine of this angle.
    const float slope = std::atan2(0.5f, 1.0f);
    Lathe(b, {{0.5f, -0.5f, std::cos(slope), std::sin(slope)}, {0, 0.5f, std::cos(slope), std::sin(slope)}}, seg);
    Disc(b, -0.5f, 0.5f, -1, seg);
  } else if (name == "Wedge") {
    const float h = 0.5f;
    Vector3 slope = glm::normalize(Vector3(0, 1, 1));
    b.Quad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});   // bottom
    b.Quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});   // back
    b.Quad({-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}, slope);          // ramp
    for (int s = -1; s <= 1; s += 2) {
      Vector3 n(float(s), 0, 0);
      int a = b.Vert({s * h, -h, -h}, n, {0, 0}), c = b.Vert({s * h, h, -h}, n, {0, 1}), d = b.Vert({s * h, -h, h}, n, {1, 0});
      b.Tri(a, c, d, n);
    }
  } else if (name == "Plane") {
    b.Quad({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, {0, 1, 0});
  } else if (name == "Quad") {
    b.Quad({-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0, -1});
  } else {
    return nullptr;
  }
  return b.Done(name);
}

}  // namespace eng
