/*
 * Drives cars along lanes around a focus. A car is a lane index plus a distance along that lane,
 * and At turns the pair into a position and direction. SetLanes measures the lanes and then links
 * each end to the lanes it can lead into; Initialize supplies the focus, templates and settings,
 * and Step does nothing before both. Each Step retires cars, spawns at most one, then sets every
 * active car's speed, moves it and places its object. Retired cars stay in the list, inactive, for
 * reuse.
 */
#include "platform/traffic/traffic_system.h"

#include <algorithm>
#include <cmath>

#include "platform/core/gameobject.h"
#include "platform/core/resources.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"

namespace eng {

namespace {

constexpr float kLinkReach = 12;     // a lane's end joins a lane passing this close
constexpr float kStopLine = 6;       // metres before a lane's end where a red light holds
constexpr float kSpawnClearance = 15;
constexpr float kLeaderReach = 40;

// Distance on the ground plane; height is ignored.
float Flat(const Vector3& a, const Vector3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

// A xorshift generator: a state of 0 would stay 0 for ever, so Initialize replaces a zero seed
// with 1.
uint32_t Next(uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}
// Keeps the top 24 bits, which a float holds exactly, so the result is at least 0 and always below
// 1.
float Rand01(uint32_t& s) { return float(Next(s) >> 8) / float(1u << 24); }

}  // namespace

// Lanes come out in pairs, one per direction, and a road with fewer than two points adds neither.
// BuildLinks and LightAt rely on this: lanes 4 and 5 share a road, and 4 ^ 1 is 5.
std::vector<TrafficLane> TrafficSystem::LanesFromRoads(const std::vector<std::vector<Vector3>>& roads,
                                                       const std::vector<float>& widths,
                                                       const std::vector<float>& speeds) {
  std::vector<TrafficLane> out;
  for (size_t r = 0; r < roads.size(); ++r) {
    const auto& pts = roads[r];
    if (pts.size() < 2) continue;
    const float off = (r < widths.size() ? widths[r] : 6) / 4;
    const float speed = r < speeds.size() ? speeds[r] : 12;
    for (int dir = 0; dir < 2; ++dir) {
      TrafficLane lane;
      lane.speed = speed;
      const size_t n = pts.size();
      for (size_t k = 0; k < n; ++k) {
        // For the second direction the road is walked backwards; a and b are the neighbours behind
        // and ahead in driving order. An end uses itself for the missing one: with 3 points, the
        // backward lane starts with i = 2, a = 2, b = 1.
        const size_t i = dir == 0 ? k : n - 1 - k;
        const size_t a = dir == 0 ? (i > 0 ? i - 1 : 0) : (i + 1 < n ? i + 1 : n - 1);
        const size_t b = dir == 0 ? (i + 1 < n ? i + 1 : n - 1) : (i > 0 ? i - 1 : 0);
        Vector3 d(pts[b].x - pts[a].x, 0, pts[b].z - pts[a].z);
        const float len = std::sqrt(d.x * d.x + d.z * d.z);
        d = len > 0 ? d / len : Vector3(0, 0, 1);
        // Right of the direction of travel: (z, -x) in a left-handed frame.
        lane.points.push_back(pts[i] + Vector3(d.z, 0, -d.x) * off);
      }
      out.push_back(std::move(lane));
    }
  }
  return out;
}

void TrafficSystem::SetLanes(std::vector<TrafficLane> lanes) {
  lanes_ = std::move(lanes);
  // Lengths first: BuildLinks reads them to know how far along a lane each link enters.
  BuildLengths();
  BuildLinks();
}

void TrafficSystem::BuildLengths() {
  lengths_.assign(lanes_.size(), {});
  for (size_t l = 0; l < lanes_.size(); ++l) {
    auto& len = lengths_[l];
    const auto& p = lanes_[l].points;
    float total = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      // Repeated points still count as 1 mm, so a segment has a length to divide by. Points at 0,
      // 3, 3 and 7 m give 0, 3, 3.001 and 7.001.
      if (i > 0) total += Mathf::Max(1e-3f, Vec3::Distance(p[i - 1], p[i]));
      len.push_back(total);
    }
  }
}

void TrafficSystem::BuildLinks() {
  links_.assign(lanes_.size(), {});
  for (size_t l = 0; l < lanes_.size(); ++l) {
    const auto& p = lanes_[l].points;
    if (p.size() < 2) continue;
    const Vector3 end = p.back();
    Vector3 dir = p.back() - p[p.size() - 2];
    for (size_t m = 0; m < lanes_.size(); ++m) {
      if (m == l) continue;
      const auto& q = lanes_[m].points;
      // The nearest point of the other lane that carries on the way we go.
      int best = -1;
      float bestD = kLinkReach;
      for (size_t i = 0; i + 1 < q.size(); ++i) {
        const float d = Flat(q[i], end);
        const Vector3 qd = q[i + 1] - q[i];
        // Compares the cosine of the angle between the two directions with -0.2, so turns up to
        // about 101 degrees pass: a right-angled side road is taken, an oncoming lane is not.
        if (d < bestD && dir.x * qd.x + dir.z * qd.z > -0.2f * Flat(dir, {0, 0, 0}) * Flat(qd, {0, 0, 0})) {
          bestD = d;
          best = int(i);
        }
      }
      if (best >= 0) links_[l].push_back({int(m), lengths_[m][size_t(best)]});
    }
    // A dead end turns round onto the other lane of the same road.
    if (links_[l].empty()) links_[l].push_back({int(l ^ 1u) < int(lanes_.size()) ? int(l ^ 1u) : int(l), 0});
  }
}

void TrafficSystem::Initialize(Transform* focus, int count, std::vector<std::shared_ptr<Prefab>> pool,
                               const TrafficSettings& s) {
  focus_ = focus;
  density_ = count < 0 ? 0 : count;
  pool_ = std::move(pool);
  settings_ = s;
  rng_ = s.seed ? s.seed : 1;
  initialized_ = true;
}

void TrafficSystem::DisableArea(const Vector3& c, float r) { areas_.push_back({c, r}); }

// Needs the same radius and a centre within 1 mm, and removes one entry: an area disabled twice
// must be enabled twice.
void TrafficSystem::EnableArea(const Vector3& c, float r) {
  auto it = std::find_if(areas_.begin(), areas_.end(),
                         [&](const Area& a) { return a.radius == r && Vec3::Distance(a.centre, c) < 1e-3f; });
  if (it != areas_.end()) areas_.erase(it);
}

bool TrafficSystem::InDisabledArea(const Vector3& p) const {
  for (const Area& a : areas_)
    if (Flat(a.centre, p) <= a.radius) return true;
  return false;
}

void TrafficSystem::SetLights(bool on) {
  lightsOn_ = on;
  for (Car& c : cars_)
    if (GameObject* go = c.go.get())
      if (Transform* lights = go->transform()->Find("Lights")) lights->gameObject()->SetActive(on);
}

// Both lanes of a road share a phase. With 10 s green and 2 s yellow the cycle lasts 24 s: at 11 s
// lanes 0 and 1 are yellow and 2 and 3 red; at 15 s lanes 0 and 1 are red and 2 and 3 green.
TrafficLight TrafficSystem::LightAt(int lane) const {
  const float g = settings_.greenLightTime, y = settings_.yellowLightTime;
  if (g < 0 || y < 0 || g + y <= 0) return TrafficLight::Green;
  // Two phases: the lanes of even roads, then those of odd ones.
  const double half = g + y;
  double t = std::fmod(clock_, 2 * half);
  const bool first = t < half;
  const bool mine = ((lane / 2) % 2 == 0) == first;
  if (!mine) return TrafficLight::Red;
  t = std::fmod(t, half);
  return t < g ? TrafficLight::Green : TrafficLight::Yellow;
}

int TrafficSystem::activeCount() const {
  int n = 0;
  for (const Car& c : cars_) n += c.active && c.go;
  return n;
}

// Finds the first point beyond s and interpolates from the one before. With lengths 0, 10 and 25,
// s = 13 falls in the second segment at t = 3 / 15 = 0.2. The index clamp covers s at the very
// end. The lane needs two points, and `dir` is not normalised.
Vector3 TrafficSystem::At(int lane, float s, Vector3* dir) const {
  const auto& p = lanes_[size_t(lane)].points;
  const auto& len = lengths_[size_t(lane)];
  s = Mathf::Clamp(s, 0.0f, len.back());
  size_t i = size_t(std::upper_bound(len.begin(), len.end(), s) - len.begin());
  i = std::clamp<size_t>(i, 1, p.size() - 1);
  const float t = (s - len[i - 1]) / Mathf::Max(1e-3f, len[i] - len[i - 1]);
  if (dir) *dir = p[i] - p[i - 1];
  return p[i - 1] + (p[i] - p[i - 1]) * t;
}

Vector3 TrafficSystem::PositionOf(const Car& c) const { return At(c.lane, c.s); }

// Reuses a retired car before creating one. Creating one may reallocate cars_, so the object is
// returned, not a Car reference, and TrySpawn looks its entry up again.
GameObject* TrafficSystem::TakeFromPool() {
  for (Car& c : cars_)
    if (!c.active && c.go) return c.go.get();
  if (pool_.empty()) return nullptr;
  const auto& prefab = pool_[Next(rng_) % pool_.size()];
  if (!prefab) return nullptr;
  GameObject* go = Instantiate(*prefab);
  if (!go) return nullptr;
  go->SetActive(false);
  cars_.push_back({go});
  return go;
}

bool TrafficSystem::TrySpawn() {
  Transform* f = focus_.get();
  if (!f || lanes_.empty()) return false;
  const Vector3 centre = f->position();
  const float lo = settings_.minDistanceToAdd;
  // Cars appear in a ring around the focus that is at least 20 m wide: 100 to 150 m with the
  // default settings.
  const float hi = Mathf::Max(settings_.distanceToRemove, lo + 20);
  // Random spots are tried up to 24 times; if none fits, Step tries again next time.
  for (int attempt = 0; attempt < 24; ++attempt) {
    const int lane = int(Next(rng_) % lanes_.size());
    const float len = Length(lane);
    if (len <= 0) continue;
    const float s = Rand01(rng_) * len;
    const Vector3 p = At(lane, s);
    const float d = Flat(p, centre);
    if (d < lo || d >= hi || InDisabledArea(p)) continue;
    bool clear = true;
    for (const Car& c : cars_)
      if (c.active && c.go && Vec3::Distance(PositionOf(c), p) < kSpawnClearance) clear = false;
    if (!clear) continue;
    GameObject* go = TakeFromPool();
    if (!go) return false;
    for (Car& c : cars_) {
      if (c.go.get() != go) continue;
      c.lane = lane;
      c.s = s;
      c.speed = lanes_[size_t(lane)].speed * 0.5f;
      c.active = true;
      c.blocked = false;
      // Placed before it is activated, so a reused car does not appear where it was retired.
      Place(c);
      go->SetActive(true);
      if (Transform* lights = go->transform()->Find("Lights")) lights->gameObject()->SetActive(lightsOn_);
      return true;
    }
  }
  return false;
}

void TrafficSystem::Place(Car& c) {
  Vector3 dir;
  const Vector3 p = At(c.lane, c.s, &dir);
  if (GameObject* go = c.go.get())
    go->transform()->SetPositionAndRotation(p, Quat::LookRotation(dir.x == 0 && dir.z == 0 ? Vector3(0, 0, 1) : dir));
}

// Without a focus nothing is retired or spawned, but the cars already out drive on.
void TrafficSystem::Step(float dt) {
  if (!initialized_ || lanes_.empty()) return;
  clock_ += dt;
  Transform* f = focus_.get();
  // Too many: the farthest go back first; far ones always do.
  if (f) {
    const Vector3 centre = f->position();
    for (Car& c : cars_)
      if (c.active && c.go && Flat(PositionOf(c), centre) > settings_.distanceToRemove) {
        c.active = false;
        c.go->SetActive(false);
      }
    while (activeCount() > density_) {
      Car* far = nullptr;
      float farD = -1;
      for (Car& c : cars_)
        if (c.active && c.go && Flat(PositionOf(c), centre) > farD) farD = Flat(PositionOf(c), centre), far = &c;
      if (!far) break;
      far->active = false;
      far->go->SetActive(false);
    }
    // One car per step at most, so traffic fills up gradually.
    if (activeCount() < density_) TrySpawn();
  }
  for (Car& c : cars_) {
    if (!c.active || !c.go) continue;
    const TrafficLane& lane = lanes_[size_t(c.lane)];
    const float len = Length(c.lane);
    float want = lane.speed;
    // The car ahead on the same lane.
    for (const Car& o : cars_) {
      if (&o == &c || !o.active || !o.go || o.lane != c.lane || o.s <= c.s) continue;
      const float gap = o.s - c.s;
      // Speed falls with the gap: 18 m behind, with 8 m to keep, allows (18 - 8) * 0.8 = 8 m/s,
      // and at 8 m or less the car wants to stop.
      if (gap < kLeaderReach) want = Mathf::Min(want, Mathf::Max(0.0f, (gap - settings_.gap) * 0.8f));
    }
    // A red light or a switched-off stretch ahead holds the car before it.
    const float toEnd = len - c.s;
    // Holds between 8 m and 0.5 m before the end; a car closer than that drives on. Yellow does
    // not hold.
    bool hold = toEnd < kStopLine + 2 && toEnd > 0.5f && LightAt(c.lane) == TrafficLight::Red;
    Vector3 dir;
    const Vector3 here = At(c.lane, c.s, &dir);
    const Vector3 ahead = At(c.lane, c.s + 8);
    // A car already inside an area is not held, so it can drive out.
    if (!InDisabledArea(here) && InDisabledArea(ahead)) hold = true;
    // Looks farther at speed: 22 m at 12 m/s, where the default braking needs 12 * 12 / (2 * 8) =
    // 9 m to stop.
    const float look = 4 + c.speed * 1.5f;
    const float dl = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (obstacleAhead && dl > 0 && obstacleAhead(here + Vector3(0, 0.8f, 0), dir / dl, look, c.go.get())) hold = true;
    // Near the end, where the car joins another lane: what stands there too.
    if (obstacleAhead && !hold && toEnd < look)
      for (const Link& l : links_[size_t(c.lane)]) {
        Vector3 ld;
        const Vector3 at = At(l.lane, l.s, &ld);
        const float ll = std::sqrt(ld.x * ld.x + ld.y * ld.y + ld.z * ld.z);
        if (ll > 0 && obstacleAhead(at + Vector3(0, 0.8f, 0) - ld / ll * 4.0f, ld / ll, 10, c.go.get())) hold = true;
      }
    if (hold) want = 0;
    c.blocked = hold;
    const float rate = want > c.speed ? settings_.acceleration : settings_.braking;
    c.speed = want > c.speed ? Mathf::Min(want, c.speed + rate * dt) : Mathf::Max(want, c.speed - rate * dt);
    c.s += c.speed * dt;
    if (c.s >= len) {
      const auto& links = links_[size_t(c.lane)];
      const Link& next = links[Next(rng_) % links.size()];
      // The overshoot is carried over: passing a 100 m lane's end at 100.3 into a link at 20 m
      // puts the car at 20.3 m.
      const float over = c.s - len;
      c.lane = next.lane;
      c.s = next.s + over;
    }
    Place(c);
  }
}

// Destroys the objects of retired cars too. Lanes, areas and focus stay, but Step is idle until
// Initialize is called again.
void TrafficSystem::Clear() {
  for (Car& c : cars_)
    if (c.go) Destroy(c.go.get());
  cars_.clear();
  pool_.clear();
  initialized_ = false;
}

}  // namespace eng
