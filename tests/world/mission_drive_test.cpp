// Every job of the mission table driven on the open world as a player would:
// the car stands at the job's start point, then drives along the roads to
// each of its checkpoints and its destination in turn, pressing the arrow
// keys through the runner's drive-to pilot, and stops within reach of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <queue>
#include <string>
#include <vector>

#include "drive_to.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/scoped_world.h"
#include "vehicle/vehicle_controller.h"
#include "world/road_network.h"
#include "world/runner_hooks.h"

namespace offroad {
namespace {

struct Stop {
  std::string name;
  float x = 0, z = 0;
};
struct Job {
  int id = 0;
  std::vector<Stop> stops;  // the start point (or the spawn), then the points in order
};

std::string Assets() { return std::string(OFFROAD_SOURCE_DIR) + "/assets"; }

// The table as the game loads it: the missions' point references resolved
// to the points' names and positions in the missions template.
std::vector<Job> ReadJobs() {
  std::ifstream in(Assets() + "/resources/Missions/Missions.json");
  const nlohmann::json doc = nlohmann::json::parse(in);
  const nlohmann::json& root = doc.at("objects").at(0);
  std::map<std::string, Stop> points;
  for (const auto& p : root.at("children").at(0).at("children")) {
    if (!p.contains("transform")) continue;
    const auto& pos = p["transform"].at("position");
    points["@" + std::to_string(p.at("id").get<int>())] = {p.at("name"), pos.at(0), pos.at(2)};
  }
  std::vector<Job> jobs;
  const auto& missions = root.at("components").at(0).at("missions");
  for (size_t i = 0; i < missions.size(); ++i) {
    const auto& m = missions[i];
    Job j{int(i), {}};
    // The tutorial's jobs start where a new player's car does.
    j.stops.push_back(m.contains("startPoint") ? points.at(m["startPoint"].get<std::string>()) : Stop{"Spawn", 0, -40});
    for (const auto& c : m.at("checkPoints")) j.stops.push_back(points.at(c.get<std::string>()));
    if (m.contains("destinationPoint")) j.stops.push_back(points.at(m["destinationPoint"].get<std::string>()));
    jobs.push_back(j);
  }
  return jobs;
}

std::vector<int> JobIds() {
  std::vector<int> ids;
  for (const Job& j : ReadJobs()) ids.push_back(j.id);
  return ids;
}

// The way along the roads from one point to another, as a player reads the
// map: onto the nearest road, along the roads and across their junctions,
// off at the road point nearest the goal. Waypoints every 40 m or so.
struct Waypoint {
  float x, z, kmh;
};
std::vector<Waypoint> RouteAlongRoads(float fromX, float fromZ, const Stop& to) {
  const auto& roads = RoadNetwork::obj->all();
  struct Node {
    size_t road, index;
  };
  std::vector<Node> nodes;
  std::vector<size_t> first;
  for (size_t r = 0; r < roads.size(); ++r) {
    first.push_back(nodes.size());
    for (size_t i = 0; i < roads[r].points.size(); ++i) nodes.push_back({r, i});
  }
  auto pos = [&](size_t n) { return roads[nodes[n].road].points[nodes[n].index]; };
  auto dist = [](float ax, float az, float bx, float bz) { return std::hypot(ax - bx, az - bz); };
  const size_t start = nodes.size(), goal = nodes.size() + 1, count = nodes.size() + 2;
  std::vector<std::vector<std::pair<size_t, float>>> edges(count);
  auto link = [&](size_t a, size_t b, float w) {
    edges[a].push_back({b, w});
    edges[b].push_back({a, w});
  };
  for (size_t n = 0; n < nodes.size(); ++n) {
    const eng::Vector3 p = pos(n);
    if (nodes[n].index + 1 < roads[nodes[n].road].points.size()) {
      const eng::Vector3 q = pos(n + 1);
      link(n, n + 1, dist(p.x, p.z, q.x, q.z));
    }
    for (size_t m = n + 1; m < nodes.size(); ++m) {
      if (nodes[m].road == nodes[n].road) continue;
      const eng::Vector3 q = pos(m);
      const float d = dist(p.x, p.z, q.x, q.z);
      if (d < 6) link(n, m, d);
    }
  }
  // On and off the roads at their nearest points; a point far from every
  // road is not on this map's way.
  for (auto [end, x, z] : {std::tuple{start, fromX, fromZ}, std::tuple{goal, to.x, to.z}}) {
    for (size_t r = 0; r < roads.size(); ++r) {
      size_t best = 0;
      float bd = std::numeric_limits<float>::max();
      for (size_t i = 0; i < roads[r].points.size(); ++i) {
        const float d = dist(roads[r].points[i].x, roads[r].points[i].z, x, z);
        if (d < bd) bd = d, best = first[r] + i;
      }
      if (bd < 40) link(end, best, bd * 3);  // off the road is slower going
    }
  }
  link(start, goal, 3 * dist(fromX, fromZ, to.x, to.z) + 1000);  // straight across only when no road serves
  std::vector<float> cost(count, std::numeric_limits<float>::max());
  std::vector<size_t> prev(count, count);
  using Item = std::pair<float, size_t>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  cost[start] = 0;
  open.push({0, start});
  while (!open.empty()) {
    auto [c, n] = open.top();
    open.pop();
    if (c > cost[n]) continue;
    if (n == goal) break;
    for (auto [m, w] : edges[n])
      if (c + w < cost[m]) {
        cost[m] = c + w;
        prev[m] = n;
        open.push({cost[m], m});
      }
  }
  std::vector<size_t> path;
  for (size_t n = prev[goal]; n != start && n < count; n = prev[n]) path.push_back(n);
  std::reverse(path.begin(), path.end());
  std::vector<Waypoint> out;
  float sinceLast = 1e9f;
  float lx = fromX, lz = fromZ;
  for (size_t k = 0; k < path.size(); ++k) {
    const eng::Vector3 p = pos(path[k]);
    sinceLast += dist(lx, lz, p.x, p.z);
    lx = p.x, lz = p.z;
    const bool changesRoad = k + 1 < path.size() && nodes[path[k + 1]].road != nodes[path[k]].road;
    if (sinceLast >= 40 || changesRoad || k + 1 == path.size()) {
      out.push_back({p.x, p.z, roads[nodes[path[k]].road].kind == "dirt" ? 40.0f : 60.0f});
      sinceLast = 0;
    }
  }
  out.push_back({to.x, to.z, 25});
  return out;
}

class MissionDrive : public ::testing::TestWithParam<int> {};

TEST_P(MissionDrive, FromItsStartToEachOfItsPointsAlongTheRoads) {
  eng::testing::ScopedWorld sw{eng::InstallPhysics};
  eng::Assets::SetRoot(Assets());
  std::string error;
  ASSERT_TRUE(eng::World::Get().LoadSceneList(&error)) << error;
  ASSERT_TRUE(eng::World::Get().LoadSceneNow("OpenWorld", &error)) << error;
  ASSERT_TRUE(RoadNetwork::obj);
  const Job job = ReadJobs().at(size_t(GetParam()));
  const double dt = 1.0 / 60.0;

  const Stop& start = job.stops.front();
  ASSERT_TRUE(TeleportPlayerCar(start.x, start.z, error)) << error;
  sw.Seconds(1.0, dt);
  for (size_t s = 1; s < job.stops.size(); ++s) {
    const Stop& stop = job.stops[s];
    SCOPED_TRACE("to " + stop.name);
    PlayerCarPose at;
    ASSERT_TRUE(ReadPlayerCarPose(at));
    const std::vector<Waypoint> route = RouteAlongRoads(at.x, at.z, stop);
    // Facing the way out, as a player would turn before setting off.
    if (auto* vc = eng::FindObjectOfType<VehicleController>()) {
      const Waypoint& w = route.front();
      const float yaw = std::atan2(w.x - at.x, w.z - at.z) * 180 / 3.14159265f;
      vc->body()->SetRotation(eng::Quat::AngleAxis(yaw, eng::Vector3(0, 1, 0)));
      sw.Seconds(0.5, dt);
    }
    runner::DrivePilot pilot;
    for (const Waypoint& w : route) {
      runner::ScriptAction a;
      a.kind = runner::ScriptAction::Kind::DriveTo;
      a.x = w.x, a.z = w.z, a.value = w.kmh;
      pilot.Queue(a, 0);
    }
    const runner::CarPoseSource car = [](runner::CarPose& p) {
      PlayerCarPose q;
      if (!ReadPlayerCarPose(q)) return false;
      p = {q.x, q.y, q.z, q.forwardX, q.forwardZ, q.speed};
      return true;
    };
    double now = 0;
    bool gaveUp = false;
    while (pilot.busy() && !gaveUp) {
      std::string why;
      if (!pilot.Step(car, now, why)) {
        ADD_FAILURE() << "mission " << job.id << ": " << why;
        gaveUp = true;
      }
      sw.Seconds(dt, dt);
      now += dt;
    }
    pilot.Release();
    if (gaveUp) return;
    ASSERT_TRUE(ReadPlayerCarPose(at));
    EXPECT_LT(std::hypot(at.x - stop.x, at.z - stop.z), 3.0f) << "mission " << job.id;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryJob, MissionDrive, ::testing::ValuesIn(JobIds()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Mission" + std::to_string(i.param); });

}  // namespace
}  // namespace offroad
