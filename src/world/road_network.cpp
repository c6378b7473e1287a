/*
 * Turns a file of road centre lines into scene objects and answers nearest-point queries on the
 * same lines. On waking, Load reads the file, then gives each road a child object with a drawn
 * surface and a collider made from one shared strip of vertices. The lines stay in roads_, which
 * NearestWaypoint searches.
 */
#include "world/road_network.h"

#include "platform/core/gameobject.h"
#include "platform/core/json_read.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace offroad {

ENG_REGISTER_COMPONENT(RoadNetwork);
ENG_STATIC_RESET([] { RoadNetwork::obj = nullptr; });

void RoadNetwork::Awake() {
  obj = this;
  std::string error;
  if (!Load(error)) eng::Log::Error("RoadNetwork on '" + gameObject()->name + "': " + error);
}

// The check keeps a dying instance from clearing obj after another one has taken it over.
void RoadNetwork::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

bool RoadNetwork::Load(std::string& error) {
  if (!IsAssetRelativePath(roads)) return error = "roads '" + roads + "' must be a path below assets/", false;
  std::vector<Road> loaded;
  if (!ReadRoadLines(eng::Assets::Path(roads + ".json"), loaded, error)) return false;
  // Reading goes into a local list first, so a failed read leaves roads_ as it was.
  roads_ = std::move(loaded);
  // A flat strip along each centre line. Faces wind clockwise seen from above,
  // so wheel rays coming down hit their front.
  for (const Road& road : roads_) {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    const float hw = road.width / 2;
    const size_t n = road.points.size();
    for (size_t i = 0; i < n; ++i) {
      // The direction at a point runs from its previous to its next neighbour, which mitres the
      // bends; an end point stands in for its absent neighbour. For (x, z) points (0, 0), (10, 0),
      // (10, 10) the middle direction is (0.71, 0.71).
      const Vector3 a = road.points[i > 0 ? i - 1 : 0], b = road.points[i + 1 < n ? i + 1 : n - 1];
      Vector3 d(b.x - a.x, 0, b.z - a.z);
      const float len = std::sqrt(d.x * d.x + d.z * d.z);
      // Coinciding neighbours, or a road of one point, give no direction, so +z is used rather
      // than dividing by zero.
      d = len > 0 ? d / len : Vector3(0, 0, 1);
      const Vector3 right(d.z, 0, -d.x);
      verts.push_back(road.points[i] - right * hw);
      verts.push_back(road.points[i] + right * hw);
      if (i + 1 < n) {
        // Each point adds a left and a right vertex, so i = 1 joins 2, 3 to 4, 5 with triangles
        // (2, 4, 3) and (3, 4, 5).
        const int l0 = int(2 * i), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        tris.insert(tris.end(), {l0, l1, r0, r0, l1, r1});
      }
    }
    eng::GameObject* go = eng::GameObject::Create(road.name, transform());
    go->tag = road.tag;
    AddSurface(go, road, verts, tris);
    // The arrays are moved away here, so AddSurface has to read them first.
    go->AddComponent<eng::MeshCollider>()->SetMesh(std::move(verts), std::move(tris));
  }
  return true;
}

void RoadNetwork::AddSurface(eng::GameObject* go, const Road& road, const std::vector<Vector3>& verts,
                             const std::vector<int>& tris) {
  // Drawn a little above the strip the wheels meet, so the coarser ground
  // mesh does not show through; u runs across the road, v in metres along
  // it, for the edge lines and the centre dashes.
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = road.name;
  float along = 0;
  for (size_t i = 0; i < verts.size(); ++i) {
    // The distance grows only at the left vertex of a pair, so both sides share one v: segments of
    // 10 and 15 m give 0, 0, 10, 10, 25, 25.
    if (i >= 2 && i % 2 == 0) along += glm::length(road.points[i / 2] - road.points[i / 2 - 1]);
    mesh->vertices.push_back(verts[i] + Vector3(0, kSurfaceLift, 0));
    mesh->normals.push_back({0, 1, 0});
    mesh->uv.push_back({float(i % 2), along});
  }
  mesh->SetTriangles(tris);
  mesh->RecalculateBounds();
  go->AddComponent<eng::MeshFilter>()->sharedMesh = mesh;
  auto* r = go->AddComponent<eng::MeshRenderer>();
  r->shadowCastingMode = eng::ShadowCastingMode::Off;
  if (auto m = eng::Resources::Load<eng::Material>(road.kind == "dirt" ? "World/DirtRoad" : "World/Road"))
    r->SetSharedMaterial(m);
}

// Compares squared distances on the ground plane, ignoring height; on a tie the earlier point
// stays. The road pointer points into roads_, and without any points both outputs are left
// untouched.
bool RoadNetwork::NearestWaypoint(const Vector3& p, const Road*& road, size_t& index) const {
  float best = -1;
  for (const Road& r : roads_) {
    for (size_t i = 0; i < r.points.size(); ++i) {
      const float dx = r.points[i].x - p.x, dz = r.points[i].z - p.z, d = dx * dx + dz * dz;
      if (best < 0 || d < best) {
        best = d;
        road = &r;
        index = i;
      }
    }
  }
  return best >= 0;
}

}  // namespace offroad
