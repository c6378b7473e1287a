#include "world/road_network.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"

namespace offroad {

ENG_REGISTER_COMPONENT(RoadNetwork);
ENG_STATIC_RESET([] { RoadNetwork::obj = nullptr; });

void RoadNetwork::Awake() {
  obj = this;
  std::string error;
  if (!Load(error)) eng::Log::Error("RoadNetwork on '" + gameObject()->name + "': " + error);
}

void RoadNetwork::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

bool RoadNetwork::Load(std::string& error) {
  if (roads.empty() || roads[0] == '/' || roads.find("..") != std::string::npos)
    return error = "roads '" + roads + "' must be a path below assets/", false;
  const std::string file = eng::Assets::Path(roads + ".json");
  std::string text;
  if (!eng::ReadFileBytes(file, text)) return error = file + ": cannot read", false;
  eng::json doc = eng::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.contains("roads") || !doc["roads"].is_array()) return error = file + ": no roads list", false;
  std::vector<Road> loaded;
  for (const auto& r : doc["roads"]) {
    Road road;
    road.name = r.value("name", std::string());
    road.kind = r.value("kind", std::string());
    road.tag = r.value("tag", std::string());
    road.width = r.value("width", 0.0f);
    if (road.name.empty() || road.tag.empty() || !(road.width > 0) || !r.contains("points") || !r["points"].is_array())
      return error = file + ": road '" + road.name + "' needs a name, tag, width and points", false;
    for (const auto& p : r["points"]) {
      if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
        return error = file + ": road '" + road.name + "': a point is not [x, y, z]", false;
      road.points.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
    }
    if (road.points.size() < 2) return error = file + ": road '" + road.name + "' has fewer than two points", false;
    loaded.push_back(std::move(road));
  }
  roads_ = std::move(loaded);
  // A flat strip along each centre line. Faces wind clockwise seen from above,
  // so wheel rays coming down hit their front.
  for (const Road& road : roads_) {
    std::vector<Vector3> verts;
    std::vector<int> tris;
    const float hw = road.width / 2;
    const size_t n = road.points.size();
    for (size_t i = 0; i < n; ++i) {
      const Vector3 a = road.points[i > 0 ? i - 1 : 0], b = road.points[i + 1 < n ? i + 1 : n - 1];
      Vector3 d(b.x - a.x, 0, b.z - a.z);
      const float len = std::sqrt(d.x * d.x + d.z * d.z);
      d = len > 0 ? d / len : Vector3(0, 0, 1);
      const Vector3 right(d.z, 0, -d.x);
      verts.push_back(road.points[i] - right * hw);
      verts.push_back(road.points[i] + right * hw);
      if (i + 1 < n) {
        const int l0 = int(2 * i), r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        tris.insert(tris.end(), {l0, l1, r0, r0, l1, r1});
      }
    }
    eng::GameObject* go = eng::GameObject::Create(road.name, transform());
    go->tag = road.tag;
    go->AddComponent<eng::MeshCollider>()->SetMesh(std::move(verts), std::move(tris));
  }
  return true;
}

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
