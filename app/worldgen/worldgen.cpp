#include "worldgen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "platform/render/image.h"

namespace offroad::worldgen {
namespace {

using json = nlohmann::ordered_json;

// ---------------------------------------------------------------- maths

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Integer hashing keeps the noise the same on every machine, which the byte
// comparison of the committed output relies on.
uint32_t Hash(int32_t x, int32_t z, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B1u ^ uint32_t(x) * 0x85EBCA77u ^ uint32_t(z) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}
float Hash01(int32_t x, int32_t z, uint32_t seed) { return float(Hash(x, z, seed) >> 8) / float(1u << 24); }

float ValueNoise(float x, float z, uint32_t seed) {
  const float fx = std::floor(x), fz = std::floor(z);
  const int32_t ix = int32_t(fx), iz = int32_t(fz);
  const float tx = Smooth(x - fx), tz = Smooth(z - fz);
  const float a = Hash01(ix, iz, seed), b = Hash01(ix + 1, iz, seed);
  const float c = Hash01(ix, iz + 1, seed), d = Hash01(ix + 1, iz + 1, seed);
  return Lerp(Lerp(a, b, tx), Lerp(c, d, tx), tz) * 2 - 1;
}

// -1..1
float Fbm(float x, float z, uint32_t seed, int octaves = 5) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += amp * ValueNoise(x, z, seed + uint32_t(o) * 101u);
    norm += amp;
    x *= 2.03f;
    z *= 2.03f;
    amp *= 0.5f;
  }
  return sum / norm;
}

// 0..1, sharp crests: the steep off-road ground of the hills.
float Ridged(float x, float z, uint32_t seed) {
  float sum = 0, amp = 0.5f, norm = 0;
  for (int o = 0; o < 4; ++o) {
    float n = 1 - std::fabs(ValueNoise(x, z, seed + 777u + uint32_t(o) * 31u));
    sum += amp * n * n;
    norm += amp;
    x *= 2.1f;
    z *= 2.1f;
    amp *= 0.5f;
  }
  return sum / norm;
}

struct V2 {
  float x = 0, z = 0;
};
struct V3 {
  float x = 0, y = 0, z = 0;
};
float Dist(V2 a, V2 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// ---------------------------------------------------------------- surfaces

// Ground colours of the terrain's main texture. Ground detection matches a
// texel within 0.1 per channel, so every pair differs by at least 0.2 in some
// channel (checked below).
enum Surface : uint8_t { kGrass, kSand, kRock, kSnow, kField, kPavement, kAsphalt, kDirt, kSurfaceCount };
struct SurfaceInfo {
  const char* name;
  std::array<float, 3> rgb;
};
constexpr SurfaceInfo kSurfaces[kSurfaceCount] = {
    {"Grass", {0.30f, 0.55f, 0.18f}},    {"Sand", {0.92f, 0.80f, 0.45f}},  {"Rock", {0.50f, 0.50f, 0.50f}},
    {"Snow", {0.95f, 0.95f, 0.97f}},     {"Field", {0.75f, 0.65f, 0.20f}}, {"Pavement", {0.72f, 0.72f, 0.74f}},
    {"Asphalt", {0.25f, 0.25f, 0.27f}},  {"Dirt", {0.55f, 0.38f, 0.20f}},
};

uint8_t Byte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// ---------------------------------------------------------------- layout

struct Flat {
  std::string name;
  V2 at;
  float radius = 0, blend = 0, height = 0, paved = 0, field = 0;
};
struct Lake {
  std::string name;
  V2 at;
  float radius = 0, shore = 0, surface = 0, depth = 0;
};
struct Peak {
  V2 at;
  float radius = 0, height = 0;
};
struct Road {
  std::string name, kind;
  float width = 6;
  std::vector<V2> control;
  std::vector<V3> samples;  // every kStep metres, with the flattened height
  std::vector<std::pair<size_t, float>> core;  // grid cells under the road and their height
};
// A place where jobs stop: flat ground round it, so a car can turn.
struct TurningArea {
  std::string name;
  V2 at;
  float radius = 10;
};
struct Venue {
  std::string path;
  V2 at;
  float yaw = 0;
  bool hasTrigger = false;
  V3 trigger;
  std::vector<std::string> children;
  std::vector<V2> route;
  std::string model;  // the venue's building, a template placed at the anchor facing the drive-in
};

constexpr float kStep = 4;       // road sample spacing
constexpr float kShoulder = 7;   // metres over which the ground blends into a road
constexpr float kRoadLift = 0.05f;
constexpr float kBankReach = 40;  // metres beyond the road edge the bank rule may reshape
constexpr float kAboveWater = 1;  // a road's least height over the water beside it

V2 ReadV2(const json& j) { return {j.at(0).get<float>(), j.at(1).get<float>()}; }

struct Layout {
  uint32_t seed = 1;
  int size = 2048, res = 2049, texRes = 1024, mapRes = 512;
  float minH = -20, maxH = 180, sea = 0;
  float coastZ = -760, beach = 60;
  std::vector<std::array<float, 3>> coastWaves;
  float hillsFrom = 0, hillsTo = 0, hillsHeight = 0, hillsNoise = 0;
  std::vector<Peak> peaks;
  std::vector<Lake> lakes;
  std::vector<Flat> flats;
  std::vector<Road> roads;
  V2 spawn;
  float spawnYaw = 0;
  std::vector<Venue> venues;
  std::vector<TurningArea> turningAreas;
  json props;
  float venueClearance = 30;
  float bankSlope = 0.5f;  // the steepest ground beside a road, rise over run

  float CoastAt(float x) const {
    float c = coastZ;
    for (auto& w : coastWaves) c += w[0] * std::sin(x / w[1] + w[2]);
    return c;
  }
  const Flat* FindFlat(const std::string& n) const {
    for (auto& f : flats)
      if (f.name == n) return &f;
    return nullptr;
  }
};

void ParseLayout(const json& j, Layout& L) {
  L.seed = j.at("seed").get<uint32_t>();
  L.size = j.at("size").get<int>();
  L.res = j.at("resolution").get<int>();
  L.texRes = j.at("textureResolution").get<int>();
  L.mapRes = j.at("minimapResolution").get<int>();
  L.minH = j.at("minHeight").get<float>();
  L.maxH = j.at("maxHeight").get<float>();
  L.sea = j.at("seaLevel").get<float>();
  if (L.size <= 0 || L.res < 3 || L.res > 8193 || L.texRes < 16 || L.texRes > 8192 || L.mapRes < 16 || L.mapRes > 4096 ||
      !(L.maxH > L.minH))
    throw std::runtime_error("size, resolutions or height range out of bounds");
  const json& c = j.at("coast");
  L.coastZ = c.at("z").get<float>();
  L.beach = c.at("beach").get<float>();
  for (auto& w : c.at("waves")) L.coastWaves.push_back({w.at(0).get<float>(), w.at(1).get<float>(), w.at(2).get<float>()});
  const json& h = j.at("hills");
  L.hillsFrom = h.at("from").get<float>();
  L.hillsTo = h.at("to").get<float>();
  L.hillsHeight = h.at("height").get<float>();
  L.hillsNoise = h.at("noise").get<float>();
  for (auto& p : j.at("peaks")) L.peaks.push_back({ReadV2(p.at("at")), p.at("radius").get<float>(), p.at("height").get<float>()});
  for (auto& p : j.at("lakes"))
    L.lakes.push_back({p.at("name").get<std::string>(), ReadV2(p.at("at")), p.at("radius").get<float>(),
                       p.at("shore").get<float>(), p.at("surface").get<float>(), p.at("depth").get<float>()});
  for (auto& p : j.at("flats")) {
    Flat f{p.at("name").get<std::string>(), ReadV2(p.at("at")), p.at("radius").get<float>(), p.at("blend").get<float>(),
           p.at("height").get<float>()};
    f.paved = p.value("paved", 0.0f);
    f.field = p.value("field", 0.0f);
    L.flats.push_back(f);
  }
  for (auto& r : j.at("roads")) {
    Road road;
    road.name = r.at("name").get<std::string>();
    road.kind = r.at("kind").get<std::string>();
    if (road.kind != "asphalt" && road.kind != "dirt") throw std::runtime_error("road " + road.name + ": kind must be asphalt or dirt");
    road.width = r.at("width").get<float>();
    for (auto& p : r.at("points")) road.control.push_back(ReadV2(p));
    if (road.control.size() < 2) throw std::runtime_error("road " + road.name + ": needs two points");
    L.roads.push_back(road);
  }
  L.spawn = ReadV2(j.at("spawn").at("at"));
  L.spawnYaw = j.at("spawn").at("yaw").get<float>();
  for (auto& v : j.at("venues")) {
    Venue ven;
    ven.path = v.at("path").get<std::string>();
    ven.at = ReadV2(v.at("at"));
    ven.yaw = v.value("yaw", 0.0f);
    if (v.contains("trigger")) {
      ven.hasTrigger = true;
      ven.trigger = {v["trigger"].at(0).get<float>(), v["trigger"].at(1).get<float>(), v["trigger"].at(2).get<float>()};
    }
    if (v.contains("children"))
      for (auto& c2 : v["children"]) ven.children.push_back(c2.get<std::string>());
    if (v.contains("route"))
      for (auto& p : v["route"]) ven.route.push_back(ReadV2(p));
    ven.model = v.value("model", std::string());
    L.venues.push_back(ven);
  }
  if (j.contains("turningAreas"))
    for (auto& t : j["turningAreas"])
      L.turningAreas.push_back({t.at("name").get<std::string>(), ReadV2(t.at("at")), t.value("radius", 10.0f)});
  L.bankSlope = j.value("bankSlope", 0.5f);
  if (!(L.bankSlope > 0)) throw std::runtime_error("bankSlope must be above 0");
  L.props = j.at("props");
  L.venueClearance = j.value("venueClearance", 30.0f);
}

// ---------------------------------------------------------------- terrain

struct Grid {
  int res = 0;
  float origin = 0;  // world x and z of sample 0
  float cell = 1;
  std::vector<float> h;        // [iz * res + ix]
  std::vector<float> roadD;    // distance to the nearest road centre (clamped)
  std::vector<uint8_t> road;   // 0 none, 1 asphalt, 2 dirt: under the road's own width
  float& at(int ix, int iz) { return h[size_t(iz) * size_t(res) + size_t(ix)]; }
  float At(int ix, int iz) const {
    ix = std::clamp(ix, 0, res - 1);
    iz = std::clamp(iz, 0, res - 1);
    return h[size_t(iz) * size_t(res) + size_t(ix)];
  }
  // Bilinear, clamped to the edge.
  float Sample(float x, float z) const {
    float gx = std::clamp((x - origin) / cell, 0.0f, float(res - 1));
    float gz = std::clamp((z - origin) / cell, 0.0f, float(res - 1));
    int ix = std::min(int(gx), res - 2), iz = std::min(int(gz), res - 2);
    float tx = gx - float(ix), tz = gz - float(iz);
    return Lerp(Lerp(At(ix, iz), At(ix + 1, iz), tx), Lerp(At(ix, iz + 1), At(ix + 1, iz + 1), tx), tz);
  }
  template <class T>
  T SampleNearest(const std::vector<T>& v, float x, float z) const {
    int ix = std::clamp(int(std::lround((x - origin) / cell)), 0, res - 1);
    int iz = std::clamp(int(std::lround((z - origin) / cell)), 0, res - 1);
    return v[size_t(iz) * size_t(res) + size_t(ix)];
  }
  float Slope(float x, float z) const {
    float dx = Sample(x + 1, z) - Sample(x - 1, z), dz = Sample(x, z + 1) - Sample(x, z - 1);
    return std::hypot(dx, dz) / 2;
  }
};

float BaseHeight(const Layout& L, float x, float z) {
  const uint32_t s = L.seed;
  float h = 7 + 5 * Fbm(x / 350, z / 350, s);
  const float hills = Smooth((z - L.hillsFrom) / std::max(1.0f, L.hillsTo - L.hillsFrom));
  if (hills > 0) {
    h += hills * (L.hillsHeight + L.hillsNoise * Fbm(x / 250 + 11, z / 250 + 7, s + 3));
    h += hills * 14 * Ridged(x / 90, z / 90, s + 5);
  }
  for (const Peak& p : L.peaks) {
    float d = Dist({x, z}, p.at);
    if (d < p.radius) h += p.height * std::pow(1 - d / p.radius, 1.6f) * (0.8f + 0.4f * Fbm(x / 60, z / 60, s + 9, 3));
  }
  for (const Lake& lk : L.lakes) {
    float d = Dist({x, z}, lk.at);
    if (d < lk.radius) {
      float bed = lk.surface - lk.depth * (1 - (d / lk.radius) * (d / lk.radius));
      h = bed;
    } else if (d < lk.radius + lk.shore) {
      h = Lerp(lk.surface + 0.3f, std::max(h, lk.surface + 0.3f), Smooth((d - lk.radius) / lk.shore));
    }
  }
  const float c = L.CoastAt(x);
  if (z < c) {
    h = std::max(L.minH + 2, L.sea - (c - z) * 0.08f);
  } else if (z < c + L.beach) {
    h = Lerp(L.sea, h, Smooth((z - c) / L.beach));
  }
  for (const Flat& f : L.flats) {
    float d = Dist({x, z}, f.at);
    float w = d < f.radius ? 1 : 1 - Smooth((d - f.radius) / std::max(1.0f, f.blend));
    if (w > 0) h = Lerp(h, f.height, w);
  }
  return std::clamp(h, L.minH + 0.5f, L.maxH - 0.5f);
}

// Catmull-Rom through the control points, resampled every kStep metres.
std::vector<V2> Resample(const std::vector<V2>& c) {
  std::vector<V2> dense;
  for (size_t i = 0; i + 1 < c.size(); ++i) {
    V2 p0 = c[i > 0 ? i - 1 : i], p1 = c[i], p2 = c[i + 1], p3 = c[i + 2 < c.size() ? i + 2 : i + 1];
    const int n = std::max(2, int(Dist(p1, p2) / 0.5f));
    for (int k = 0; k < n; ++k) {
      float t = float(k) / float(n), t2 = t * t, t3 = t2 * t;
      auto cr = [&](float a, float b, float cc, float d) {
        return 0.5f * (2 * b + (-a + cc) * t + (2 * a - 5 * b + 4 * cc - d) * t2 + (-a + 3 * b - 3 * cc + d) * t3);
      };
      dense.push_back({cr(p0.x, p1.x, p2.x, p3.x), cr(p0.z, p1.z, p2.z, p3.z)});
    }
  }
  dense.push_back(c.back());
  std::vector<V2> out{dense.front()};
  float acc = 0;
  for (size_t i = 1; i < dense.size(); ++i) {
    acc += Dist(dense[i - 1], dense[i]);
    if (acc >= kStep) {
      out.push_back(dense[i]);
      acc = 0;
    }
  }
  if (Dist(out.back(), c.back()) > kStep / 2) out.push_back(c.back());
  else out.back() = c.back();
  return out;
}

// Lays one road into the grid: a height profile smoothed along the road (its
// ends kept at the ground they join), the ground flattened under it and
// blended over the shoulders.
void LayRoad(const Layout& L, Grid& g, Road& road) {
  std::vector<V2> pts = Resample(road.control);
  std::vector<float> raw(pts.size()), y(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) raw[i] = g.Sample(pts[i].x, pts[i].z);
  y = raw;
  const int win = 10;
  for (int pass = 0; pass < 3; ++pass) {
    std::vector<float> next(y.size());
    for (size_t i = 0; i < y.size(); ++i) {
      float sum = 0;
      int n = 0;
      for (int k = -win; k <= win; ++k) {
        long j = long(i) + k;
        if (j < 0 || j >= long(y.size())) continue;
        sum += y[size_t(j)];
        ++n;
      }
      next[i] = sum / float(n);
    }
    y = next;
  }
  // An end that joins a road laid before keeps that road's height; a free end
  // keeps the smoothed profile.
  const bool joinsStart = g.SampleNearest(g.roadD, pts.front().x, pts.front().z) < 2;
  const bool joinsEnd = g.SampleNearest(g.roadD, pts.back().x, pts.back().z) < 2;
  // The join's height difference fades out over 80 m, so the road stays as
  // smooth as its profile.
  const float startOffset = joinsStart ? raw.front() - y.front() : 0, endOffset = joinsEnd ? raw.back() - y.back() : 0;
  // The least height of each sample: above the sea, and above a lake's water
  // wherever its trigger box reaches, which is square round the round lake.
  std::vector<float> floorY(y.size(), L.sea + kAboveWater);
  for (size_t i = 0; i < y.size(); ++i)
    for (const Lake& lk : L.lakes)
      if (std::fabs(pts[i].x - lk.at.x) < lk.radius + 3 && std::fabs(pts[i].z - lk.at.z) < lk.radius + 3)
        floorY[i] = std::max(floorY[i], lk.surface + kAboveWater);
  for (size_t i = 0; i < y.size(); ++i) {
    y[i] += startOffset * (1 - Smooth(float(i) / 20)) + endOffset * (1 - Smooth(float(y.size() - 1 - i) / 20));
    y[i] = std::max(y[i], floorY[i]);
  }
  // No stretch steeper than a car climbs on loose ground: cuts and fills,
  // which the shoulders blend into the hills.
  const float maxRise = 0.2f * kStep;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 1; i < y.size(); ++i) y[i] = std::clamp(y[i], y[i - 1] - maxRise, y[i - 1] + maxRise);
    for (size_t i = y.size() - 1; i > 0; --i) y[i - 1] = std::clamp(y[i - 1], y[i] - maxRise, y[i] + maxRise);
  }
  // The grade limit may have pulled a sample back under the water: raise it
  // again, ramping up to it at the same grade.
  for (size_t i = 0; i < y.size(); ++i) y[i] = std::max(y[i], floorY[i]);
  for (size_t i = 1; i < y.size(); ++i) y[i] = std::max(y[i], y[i - 1] - maxRise);
  for (size_t i = y.size() - 1; i > 0; --i) y[i - 1] = std::max(y[i - 1], y[i] - maxRise);
  road.samples.clear();
  for (size_t i = 0; i < pts.size(); ++i) road.samples.push_back({pts[i].x, y[i], pts[i].z});

  const float hw = road.width / 2, reach = hw + kShoulder + kBankReach;
  // Turning areas on this road widen its flat ground to their radius.
  std::vector<const TurningArea*> areas;
  for (const TurningArea& ta : L.turningAreas)
    for (const V2& p : pts)
      if (Dist(p, ta.at) < ta.radius + hw) {
        areas.push_back(&ta);
        break;
      }
  const uint8_t kind = road.kind == "asphalt" ? 1 : 2;
  std::vector<float> bestD(g.h.size(), 1e9f), targetY(g.h.size(), 0);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    V2 a = pts[i], b = pts[i + 1];
    float minx = std::min(a.x, b.x) - reach, maxx = std::max(a.x, b.x) + reach;
    float minz = std::min(a.z, b.z) - reach, maxz = std::max(a.z, b.z) + reach;
    int ix0 = std::max(0, int(std::floor((minx - g.origin) / g.cell))), ix1 = std::min(g.res - 1, int(std::ceil((maxx - g.origin) / g.cell)));
    int iz0 = std::max(0, int(std::floor((minz - g.origin) / g.cell))), iz1 = std::min(g.res - 1, int(std::ceil((maxz - g.origin) / g.cell)));
    const float abx = b.x - a.x, abz = b.z - a.z, len2 = abx * abx + abz * abz;
    for (int iz = iz0; iz <= iz1; ++iz) {
      for (int ix = ix0; ix <= ix1; ++ix) {
        const float x = g.origin + float(ix) * g.cell, z = g.origin + float(iz) * g.cell;
        float t = len2 > 0 ? std::clamp(((x - a.x) * abx + (z - a.z) * abz) / len2, 0.0f, 1.0f) : 0;
        float d = std::hypot(x - (a.x + abx * t), z - (a.z + abz * t));
        size_t k = size_t(iz) * size_t(g.res) + size_t(ix);
        if (d < bestD[k]) {
          bestD[k] = d;
          targetY[k] = Lerp(y[i], y[i + 1], t);
        }
      }
    }
  }
  for (size_t k = 0; k < g.h.size(); ++k) {
    const float d = bestD[k];
    if (d >= reach) continue;
    // e: how far the cell lies beyond the flat ground of the road or of a
    // turning area on it. The shoulder blends over kShoulder; past it the
    // ground may rise or fall from the road only at the bank slope, so a car
    // that leaves the road can climb back and a cutting has room to turn.
    float e = std::max(0.0f, d - hw - 0.75f);
    if (!areas.empty()) {
      const float x = g.origin + float(k % size_t(g.res)) * g.cell, z = g.origin + float(k / size_t(g.res)) * g.cell;
      for (const TurningArea* ta : areas) e = std::min(e, std::max(0.0f, Dist({x, z}, ta->at) - ta->radius));
    }
    const float w = e <= 0 ? 1 : 1 - Smooth(e / (kShoulder - 0.75f));
    const float lim = e * L.bankSlope;
    g.h[k] = std::clamp(Lerp(g.h[k], targetY[k], w), targetY[k] - lim, targetY[k] + lim);
    g.roadD[k] = std::min(g.roadD[k], d);
    if (d <= hw + 0.5f && (g.road[k] == 0 || kind == 1)) g.road[k] = kind;
    if (d <= hw + 0.75f) road.core.emplace_back(k, targetY[k]);
  }
}

// ---------------------------------------------------------------- output helpers

std::string Num(float v) {
  // Two decimals: positions to the centimetre, stable text.
  char buf[32];
  float r = std::round(v * 100) / 100;
  if (r == 0) r = 0;  // no "-0"
  std::snprintf(buf, sizeof buf, "%.2f", double(r));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
json Vec(float x, float y, float z) { return json::array({json::parse(Num(x)), json::parse(Num(y)), json::parse(Num(z))}); }
json Col(const std::array<float, 3>& c) { return json::array({c[0], c[1], c[2]}); }

struct PropPlace {
  std::string kind;
  float x, y, z, yaw;
};

// "(x, z)" to the decimetre, for the check's messages.
std::string At(float x, float z) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", double(x), double(z));
  return buf;
}
std::string Metres(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f m", double(v));
  return buf;
}

}  // namespace

float DriveWorld::HeightAt(float x, float z) const {
  if (res < 2 || heights.size() < size_t(res) * size_t(res)) return 0;
  const float gx = std::clamp((x - origin) / cell, 0.0f, float(res - 1));
  const float gz = std::clamp((z - origin) / cell, 0.0f, float(res - 1));
  const int ix = std::min(int(gx), res - 2), iz = std::min(int(gz), res - 2);
  const float tx = gx - float(ix), tz = gz - float(iz);
  auto h = [&](int a, int b) { return heights[size_t(b) * size_t(res) + size_t(a)]; };
  return Lerp(Lerp(h(ix, iz), h(ix + 1, iz), tx), Lerp(h(ix, iz + 1), h(ix + 1, iz + 1), tx), tz);
}

std::vector<std::string> CheckDrivable(const DriveWorld& w) {
  // Thresholds a car holds to: the road collider lies on its ground within a
  // few centimetres; 45 degrees is more than any car climbs back up; a stop
  // needs ground within 2.5 m of its own height for 8 m round it.
  constexpr float kUnder = 0.15f, kOver = 0.3f, kMaxBank = 1.0f, kBankWidth = 3, kWaterMargin = 0.5f;
  constexpr float kDriveEnd = 3, kTurnRadius = 8, kTurnRise = 2.5f;
  std::vector<std::string> faults;
  for (const DriveWorld::Road& r : w.roads) {
    int under = 0, over = 0, banks = 0;
    std::string firstUnder, firstOver, firstBank;
    float worstUnder = 0, worstOver = 0;
    const float hw = r.width / 2;
    for (size_t i = 0; i < r.samples.size(); ++i) {
      const auto& p = r.samples[i];
      const float ground = w.HeightAt(p.x, p.z);
      if (ground - p.y > kUnder) {
        if (under++ == 0) firstUnder = At(p.x, p.z);
        worstUnder = std::max(worstUnder, ground - p.y);
      } else if (p.y - ground > kOver) {
        if (over++ == 0) firstOver = At(p.x, p.z);
        worstOver = std::max(worstOver, p.y - ground);
      }
      for (const DriveWorld::Water& wa : w.water)
        if (p.x > wa.minX && p.x < wa.maxX && p.z > wa.minZ && p.z < wa.maxZ && p.y < wa.surface + kWaterMargin) {
          faults.push_back("road " + r.name + " dips to " + Metres(p.y) + " at " + At(p.x, p.z) + ", under the water of " +
                           wa.name + " at " + Metres(wa.surface));
          break;
        }
      const auto& a = r.samples[i > 0 ? i - 1 : i];
      const auto& b = r.samples[i + 1 < r.samples.size() ? i + 1 : i];
      const float dx = b.x - a.x, dz = b.z - a.z, len = std::hypot(dx, dz);
      if (len <= 0) continue;
      const float nx = dz / len, nz = -dx / len;
      bool steep = false;
      for (float side : {1.0f, -1.0f}) {
        float prev = w.HeightAt(p.x + nx * hw * side, p.z + nz * hw * side);
        for (float u = hw + 0.5f; u <= hw + kBankWidth + 1e-3f && !steep; u += 0.5f) {
          const float h = w.HeightAt(p.x + nx * u * side, p.z + nz * u * side);
          steep = std::fabs(h - prev) / 0.5f > kMaxBank;
          prev = h;
        }
      }
      if (steep && banks++ == 0) firstBank = At(p.x, p.z);
    }
    if (under)
      faults.push_back("road " + r.name + ": its surface lies up to " + Metres(worstUnder) + " under the ground at " +
                       std::to_string(under) + " samples, the first at " + firstUnder);
    if (over)
      faults.push_back("road " + r.name + ": its surface floats up to " + Metres(worstOver) + " over the ground at " +
                       std::to_string(over) + " samples, the first at " + firstOver);
    if (banks)
      faults.push_back("road " + r.name + ": the ground within 3 m of it is steeper than 45 degrees beside " +
                       std::to_string(banks) + " samples, the first at " + firstBank);
  }
  for (const DriveWorld::Drive& d : w.drives) {
    const float gap = Dist({d.end.x, d.end.z}, {d.anchor.x, d.anchor.z});
    if (gap > kDriveEnd)
      faults.push_back("the drive to " + d.venue + " stops " + Metres(gap) + " short of its anchor " + At(d.anchor.x, d.anchor.z));
  }
  for (const DriveWorld::Point& t : w.turningAreas) {
    const float h0 = w.HeightAt(t.x, t.z);
    float worst = 0;
    for (float r = 2; r <= kTurnRadius; r += 2)
      for (int k = 0; k < 24; ++k) {
        const float a = float(k) * 6.2831853f / 24;
        worst = std::max(worst, std::fabs(w.HeightAt(t.x + r * std::cos(a), t.z + r * std::sin(a)) - h0));
      }
    if (worst > kTurnRise)
      faults.push_back("no room to turn at " + t.name + " " + At(t.x, t.z) + ": the ground rises or falls " + Metres(worst) +
                       " within 8 m");
  }
  return faults;
}

bool Generate(const std::string& layoutJson, Files& out, std::string& error, DriveWorld* worldOut) {
  Layout L;
  try {
    ParseLayout(json::parse(layoutJson), L);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  for (int a = 0; a < kSurfaceCount; ++a)
    for (int b = a + 1; b < kSurfaceCount; ++b) {
      float m = 0;
      for (int c = 0; c < 3; ++c) m = std::max(m, std::fabs(kSurfaces[a].rgb[size_t(c)] - kSurfaces[b].rgb[size_t(c)]));
      if (m < 0.2f) {
        error = std::string("ground colours ") + kSurfaces[a].name + " and " + kSurfaces[b].name + " are closer than 0.2";
        return false;
      }
    }

  // Terrain and roads.
  Grid g;
  g.res = L.res;
  g.cell = float(L.size) / float(L.res - 1);
  g.origin = -float(L.size) / 2;
  g.h.resize(size_t(g.res) * size_t(g.res));
  g.roadD.assign(g.h.size(), 1e9f);
  g.road.assign(g.h.size(), 0);
  for (int iz = 0; iz < g.res; ++iz)
    for (int ix = 0; ix < g.res; ++ix)
      g.at(ix, iz) = BaseHeight(L, g.origin + float(ix) * g.cell, g.origin + float(iz) * g.cell);
  for (Road& r : L.roads) LayRoad(L, g, r);
  // A road's shoulders and banks reshape the ground round the roads laid
  // before it, and may lift or cut into one where they meet: the ground under
  // every road is put back to its surface, in the order they were laid.
  for (const Road& r : L.roads)
    for (const auto& [k, y] : r.core) g.h[k] = y;

  auto surfaceAt = [&](float x, float z) -> Surface {
    uint8_t rk = g.SampleNearest(g.road, x, z);
    if (rk == 1) return kAsphalt;
    if (rk == 2) return kDirt;
    const float h = g.Sample(x, z);
    for (const Lake& lk : L.lakes)
      if (Dist({x, z}, lk.at) < lk.radius + 4) return kSand;
    if (z < L.CoastAt(x) + L.beach && h < L.sea + 3.5f) return kSand;
    for (const Flat& f : L.flats) {
      if (f.paved > 0 && Dist({x, z}, f.at) < f.paved) return kPavement;
      if (f.field > 0 && Dist({x, z}, f.at) < f.field) return kField;
    }
    if (g.Slope(x, z) > 0.55f) return kRock;
    if (h > 125) return kSnow;
    return kGrass;
  };

  // Heightfield: 16-bit, top row north.
  const float range = L.maxH - L.minH;
  std::vector<uint16_t> hpx(g.h.size());
  for (int row = 0; row < g.res; ++row) {
    const int iz = g.res - 1 - row;
    for (int ix = 0; ix < g.res; ++ix) {
      float v = (g.At(ix, iz) - L.minH) / range;
      hpx[size_t(row) * size_t(g.res) + size_t(ix)] = uint16_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535));
    }
  }
  // What the game reads back, so roads and props sit on the stored heights.
  for (int row = 0; row < g.res; ++row)
    for (int ix = 0; ix < g.res; ++ix)
      g.at(ix, g.res - 1 - row) = L.minH + float(hpx[size_t(row) * size_t(g.res) + size_t(ix)]) / 65535.0f * range;
  out["world/terrain.png"] = eng::EncodePng16(g.res, g.res, 1, hpx.data(), &error);
  if (out["world/terrain.png"].empty()) return false;
  // The game's form of the same samples: metres above the terrain's origin as
  // little-endian floats, the south row first, read in one call. Scaled as the
  // sidecar's range gives them back, so the ground stays where the image has it.
  {
    const float lo = L.minH, scale = (L.maxH - L.minH) / 65535.0f;
    std::string& raw = out["world/terrain.f32"];
    raw.resize(hpx.size() * 4);
    size_t at = 0;
    for (int iz = 0; iz < g.res; ++iz) {
      const uint16_t* src = &hpx[size_t(g.res - 1 - iz) * size_t(g.res)];
      for (int ix = 0; ix < g.res; ++ix, at += 4) {
        const uint32_t bits = std::bit_cast<uint32_t>(lo + float(src[ix]) * scale);
        for (int b = 0; b < 4; ++b) raw[at + size_t(b)] = char((bits >> (8 * b)) & 0xff);
      }
    }
  }

  // Ground texture: one texel per 2048 / texRes metres, top row north.
  const int T = L.texRes;
  const float texel = float(L.size) / float(T);
  std::vector<uint8_t> tex(size_t(T) * size_t(T) * 4);
  std::vector<Surface> surf(size_t(T) * size_t(T));
  for (int row = 0; row < T; ++row) {
    const float z = g.origin + (float(T - 1 - row) + 0.5f) * texel;
    for (int col = 0; col < T; ++col) {
      const float x = g.origin + (float(col) + 0.5f) * texel;
      Surface s = surfaceAt(x, z);
      surf[size_t(row) * size_t(T) + size_t(col)] = s;
      uint8_t* p = &tex[(size_t(row) * size_t(T) + size_t(col)) * 4];
      for (int c = 0; c < 3; ++c) p[c] = Byte(kSurfaces[s].rgb[size_t(c)]);
      p[3] = 255;
    }
  }
  out["world/ground.png"] = eng::EncodePng(T, T, 4, tex.data(), &error);
  if (out["world/ground.png"].empty()) return false;

  // Minimap: the ground colours, shaded by the slopes, water in blue.
  const int M = L.mapRes;
  const float mcell = float(L.size) / float(M);
  std::vector<uint8_t> map(size_t(M) * size_t(M) * 3);
  for (int row = 0; row < M; ++row) {
    const float z = g.origin + (float(M - 1 - row) + 0.5f) * mcell;
    for (int col = 0; col < M; ++col) {
      const float x = g.origin + (float(col) + 0.5f) * mcell;
      const float h = g.Sample(x, z);
      std::array<float, 3> c = kSurfaces[surfaceAt(x, z)].rgb;
      float water = -1;
      if (h < L.sea) water = L.sea - h;
      for (const Lake& lk : L.lakes)
        if (Dist({x, z}, lk.at) < lk.radius && h < lk.surface) water = lk.surface - h;
      if (water >= 0) {
        float k = std::clamp(water / 15, 0.0f, 1.0f);
        c = {Lerp(0.25f, 0.08f, k), Lerp(0.55f, 0.25f, k), Lerp(0.80f, 0.50f, k)};
      } else {
        float dx = g.Sample(x + mcell, z) - g.Sample(x - mcell, z), dz = g.Sample(x, z + mcell) - g.Sample(x, z - mcell);
        float shade = std::clamp(1 + (-dx + dz) / (2 * mcell) * 0.8f, 0.6f, 1.25f);
        for (auto& v : c) v *= shade;
      }
      uint8_t* p = &map[(size_t(row) * size_t(M) + size_t(col)) * 3];
      for (int k = 0; k < 3; ++k) p[k] = Byte(c[size_t(k)]);
    }
  }
  out["world/minimap.png"] = eng::EncodePng(M, M, 3, map.data(), &error);
  if (out["world/minimap.png"].empty()) return false;

  // Sidecar.
  json side;
  side["_comment"] = "Written by worldgen from layout.json; do not edit.";
  side["seed"] = L.seed;
  side["heightmap"] = "terrain.png";
  side["groundTexture"] = "ground.png";
  side["minimap"] = "minimap.png";
  side["resolution"] = L.res;
  side["size"] = L.size;
  side["origin"] = json::array({-L.size / 2, -L.size / 2});
  side["minHeight"] = L.minH;
  side["maxHeight"] = L.maxH;
  side["seaLevel"] = L.sea;
  json surfaces = json::object();
  for (int s = 0; s < kSurfaceCount; ++s) surfaces[kSurfaces[s].name] = Col(kSurfaces[s].rgb);
  side["surfaces"] = surfaces;
  out["world/terrain.json"] = side.dump(2) + "\n";

  // Roads with their waypoints, as the game and traffic read them.
  json roads = json::array();
  for (const Road& r : L.roads) {
    json jr;
    jr["name"] = r.name;
    jr["kind"] = r.kind;
    jr["tag"] = r.kind == "asphalt" ? "Road" : "DirtRoad";
    jr["width"] = r.width;
    json pts = json::array();
    for (const V3& p : r.samples) pts.push_back(Vec(p.x, p.y + kRoadLift, p.z));
    jr["points"] = pts;
    roads.push_back(jr);
  }
  json roadsDoc;
  roadsDoc["_comment"] = "Written by worldgen from layout.json: road centre lines every 4 m at the road surface.";
  roadsDoc["roads"] = roads;
  {
    // One waypoint per line keeps the file readable and its diffs small.
    std::string s = roadsDoc.dump(1);
    std::string compact;
    compact.reserve(s.size());
    // Collapse the innermost [x, y, z] arrays onto one line.
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '[' && i + 1 < s.size() && s[i + 1] == '\n') {
        size_t j = i + 1;
        while (j < s.size() && (s[j] == '\n' || s[j] == ' ')) ++j;
        if (j < s.size() && (std::isdigit(uint8_t(s[j])) || s[j] == '-')) {
          size_t end = s.find(']', j);
          std::string inner = s.substr(i + 1, end - i - 1);
          std::string flat;
          for (char ch : inner)
            if (ch != '\n' && ch != ' ') flat += ch;
          std::string spaced;
          for (char ch : flat) {
            spaced += ch;
            if (ch == ',') spaced += ' ';
          }
          compact += "[" + spaced + "]";
          i = end;
          continue;
        }
      }
      compact += s[i];
    }
    out["world/roads.json"] = compact + "\n";
  }

  // Props: where they stand, kept clear of roads, venues and water.
  auto clearOfVenues = [&](float x, float z, float clearance) {
    for (const Venue& v : L.venues)
      if (Dist({x, z}, v.at) < clearance) return false;
    // Nothing stands where a car turns at a job's stop.
    for (const TurningArea& t : L.turningAreas)
      if (Dist({x, z}, t.at) < t.radius + 4) return false;
    return Dist({x, z}, L.spawn) >= clearance;
  };
  auto inWater = [&](float x, float z) {
    if (g.Sample(x, z) < L.sea + 1.5f) return true;
    for (const Lake& lk : L.lakes)
      if (Dist({x, z}, lk.at) < lk.radius + lk.shore * 0.3f) return true;
    return false;
  };
  const float edge = float(L.size) / 2 - 30;
  std::vector<PropPlace> props;
  auto scatter = [&](const std::string& kind, uint32_t salt, auto accept) {
    const json& pj = L.props.at(kind);
    const float spacing = pj.at("spacing").get<float>();
    const float density = pj.at("density").get<float>();
    const float roadGap = pj.at("minDistanceToRoad").get<float>();
    const int n = int(float(L.size) / spacing);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        float x = g.origin + (float(i) + Hash01(i, j, L.seed + salt)) * spacing;
        float z = g.origin + (float(j) + Hash01(i, j, L.seed + salt + 1)) * spacing;
        if (std::fabs(x) > edge || std::fabs(z) > edge) continue;
        float clump = 0.5f + 0.5f * Fbm(x / 180, z / 180, L.seed + salt + 2, 3);
        if (Hash01(i, j, L.seed + salt + 3) > density * (0.4f + clump)) continue;
        if (g.SampleNearest(g.roadD, x, z) < roadGap || inWater(x, z) || !clearOfVenues(x, z, L.venueClearance)) continue;
        if (!accept(x, z)) continue;
        props.push_back({kind, x, g.Sample(x, z), z, Hash01(i, j, L.seed + salt + 4) * 360});
      }
  };
  {
    const float maxSlope = L.props.at("Tree").at("maxSlope").get<float>();
    scatter("Tree", 100, [&](float x, float z) {
      Surface s = surfaceAt(x, z);
      return (s == kGrass) && g.Slope(x, z) < maxSlope;
    });
    const float minSlope = L.props.at("Rock").at("minSlope").get<float>();
    scatter("Rock", 200, [&](float x, float z) {
      Surface s = surfaceAt(x, z);
      return s != kPavement && s != kField && s != kSand && g.Slope(x, z) >= minSlope;
    });
  }
  {
    // A fence round the farm's field with gaps where roads pass.
    const json& fj = L.props.at("Fence");
    const Flat* farm = L.FindFlat(fj.at("around").get<std::string>());
    const float len = fj.at("length").get<float>();
    if (farm && farm->field > 0) {
      const float half = farm->field * 0.7f;
      for (int side = 0; side < 4; ++side) {
        const int n = int(2 * half / len);
        for (int k = 0; k < n; ++k) {
          float u = -half + (float(k) + 0.5f) * len;
          float x = farm->at.x, z = farm->at.z, yaw = 0;
          switch (side) {
            case 0: x += u, z += half, yaw = 90; break;
            case 1: x += u, z -= half, yaw = 90; break;
            case 2: x += half, z += u, yaw = 0; break;
            default: x -= half, z += u, yaw = 0; break;
          }
          if (g.SampleNearest(g.roadD, x, z) < 8 || !clearOfVenues(x, z, 14)) continue;
          props.push_back({"Fence", x, g.Sample(x, z), z, yaw});
        }
      }
    }
  }
  {
    // Houses along the town's streets, facing them.
    const json& bj = L.props.at("Building");
    const Flat* town = L.FindFlat(bj.at("within").get<std::string>());
    const float spacing = bj.at("spacing").get<float>(), offset = bj.at("offset").get<float>();
    std::vector<std::string> along;
    for (auto& a : bj.at("along")) along.push_back(a.get<std::string>());
    std::vector<V2> placed;
    for (const Road& r : L.roads) {
      if (std::find(along.begin(), along.end(), r.name) == along.end() || !town) continue;
      const int every = std::max(1, int(spacing / kStep));
      for (size_t i = size_t(every); i + 1 < r.samples.size(); i += size_t(every)) {
        V3 p = r.samples[i], q = r.samples[i + 1];
        float dx = q.x - p.x, dz = q.z - p.z, l = std::hypot(dx, dz);
        if (l <= 0) continue;
        dx /= l, dz /= l;
        for (float sgn : {1.0f, -1.0f}) {
          float x = p.x + dz * offset * sgn, z = p.z - dx * offset * sgn;
          if (Dist({x, z}, town->at) > town->radius - 20) continue;
          if (g.SampleNearest(g.roadD, x, z) < 9 || !clearOfVenues(x, z, L.venueClearance)) continue;
          bool crowded = false;
          for (V2 o : placed) crowded = crowded || Dist(o, {x, z}) < 16;
          if (crowded) continue;
          placed.push_back({x, z});
          float yaw = std::atan2(dx, dz) * 180 / 3.14159265f;
          props.push_back({"Building", x, g.Sample(x, z), z, yaw});
        }
      }
    }
  }

  // The level template.
  int nextId = 1;
  auto obj = [&](const std::string& name) {
    json o;
    o["id"] = nextId++;
    o["name"] = name;
    return o;
  };
  json root = obj("BigMap");
  json children = json::array();
  // A water surface: a plane in the water material, drawn only (the trigger
  // box beside it is the water the game feels).
  auto WaterSurface = [&](float x, float z, float w, float d) {
    json o = obj("Surface");
    o["transform"] = {{"position", Vec(x, 0, z)}, {"scale", Vec(w / 10, 1, d / 10)}};
    o["components"] = json::array({{{"type", "MeshFilter"}, {"mesh", "Primitives/Plane"}},
                                   {{"type", "MeshRenderer"}, {"materials", json::array({"World/Water"})},
                                    {"shadowCastingMode", "Off"}, {"receiveShadows", false}}});
    return o;
  };

  {
    json t = obj("Terrain");
    t["tag"] = "Terrain";
    t["transform"] = {{"position", Vec(-float(L.size) / 2, 0, -float(L.size) / 2)}};
    t["components"] = json::array({
        {{"type", "WorldTerrain"}, {"heightmap", "world/terrain"}},
        {{"type", "TerrainCollider"}, {"width", L.size}, {"depth", L.size}, {"generator", "Flat"}},
        {{"type", "MeshRenderer"}, {"materials", json::array({"World/Terrain"})}},
    });
    children.push_back(t);
  }
  {
    json r = obj("Roads");
    r["components"] = json::array({{{"type", "RoadNetwork"}, {"roads", "world/roads"}}});
    children.push_back(r);
  }
  {
    json w = obj("Water");
    json kids = json::array();
    float coastMax = -1e9f;
    for (float x = -float(L.size) / 2; x <= float(L.size) / 2; x += 4) coastMax = std::max(coastMax, L.CoastAt(x));
    const float south = -float(L.size) / 2, depth = L.sea - L.minH;
    json sea = obj("Sea");
    sea["tag"] = "Water";
    sea["transform"] = {{"position", Vec(0, L.sea, (south + coastMax) / 2)}};
    sea["components"] = json::array({{{"type", "BoxCollider"}, {"isTrigger", true},
                                      {"center", Vec(0, -depth / 2, 0)},
                                      {"size", Vec(float(L.size), depth, coastMax - south)}}});
    // The surface runs on past the map's south edge to the horizon; the land
    // above sea level hides what lies under it.
    sea["children"] = json::array({WaterSurface(0, -float(L.size) / 2, 3 * float(L.size), 2 * float(L.size))});
    kids.push_back(sea);
    for (const Lake& lk : L.lakes) {
      json o = obj(lk.name);
      o["tag"] = "Water";
      o["transform"] = {{"position", Vec(lk.at.x, lk.surface, lk.at.z)}};
      o["components"] = json::array({{{"type", "BoxCollider"}, {"isTrigger", true},
                                      {"center", Vec(0, -(lk.depth + 1) / 2, 0)},
                                      {"size", Vec(2 * lk.radius, lk.depth + 1, 2 * lk.radius)}}});
      o["children"] = json::array({WaterSurface(0, 0, 2 * (lk.radius + lk.shore / 2), 2 * (lk.radius + lk.shore / 2))});
      kids.push_back(o);
    }
    w["children"] = kids;
    children.push_back(w);
  }
  {
    json b = obj("MapBorder");
    json kids = json::array();
    const float half = float(L.size) / 2, wall = 300, thick = 10;
    struct Side {
      const char* name;
      float x, z, sx, sz;
    } sides[] = {{"North", 0, half - thick / 2, float(L.size), thick},
                 {"South", 0, -half + thick / 2, float(L.size), thick},
                 {"East", half - thick / 2, 0, thick, float(L.size)},
                 {"West", -half + thick / 2, 0, thick, float(L.size)}};
    for (const Side& s : sides) {
      json o = obj(s.name);
      o["tag"] = "MapBorder";
      o["transform"] = {{"position", Vec(s.x, L.minH, s.z)}};
      o["components"] = json::array({{{"type", "BoxCollider"}, {"center", Vec(0, wall / 2, 0)}, {"size", Vec(s.sx, wall, s.sz)}}});
      kids.push_back(o);
    }
    b["children"] = kids;
    children.push_back(b);
  }
  {
    // Venues: a tree of named anchors, folders made from the paths.
    json venues = obj("Venues");
    venues["children"] = json::array();
    auto folder = [&](json& parent, const std::string& name) -> json& {
      for (auto& c : parent["children"])
        if (c["name"] == name) return c;
      json f = obj(name);
      f["children"] = json::array();
      parent["children"].push_back(f);
      return parent["children"].back();
    };
    for (const Venue& v : L.venues) {
      json* parent = &venues;
      std::string rest = v.path;
      size_t slash;
      while ((slash = rest.find('/')) != std::string::npos) {
        parent = &folder(*parent, rest.substr(0, slash));
        rest = rest.substr(slash + 1);
      }
      json o = obj(rest);
      const float y = g.Sample(v.at.x, v.at.z);
      o["transform"] = {{"position", Vec(v.at.x, y, v.at.z)}, {"rotation", Vec(0, v.yaw, 0)}};
      json kids = json::array();
      if (v.hasTrigger) {
        // The shop's trigger is its entry point, shown by the shop when a car is for sale.
        const bool shop = v.path == "Shop";
        json t = obj(shop ? "EnterPoint" : "Trigger");
        if (shop) t["active"] = false;
        t["components"] = json::array({{{"type", "BoxCollider"}, {"isTrigger", true},
                                        {"center", Vec(0, v.trigger.y / 2, 0)},
                                        {"size", Vec(v.trigger.x, v.trigger.y, v.trigger.z)}}});
        kids.push_back(t);
      }
      if (!v.model.empty()) {
        // The building turns its front (+z) to where the car comes from: back
        // along the last leg of the venue's route, else the anchor's own +z.
        float yaw = 0;
        if (v.route.size() >= 2) {
          const V2 a = v.route[v.route.size() - 2], b = v.route.back();
          if (Dist(a, b) > 0.5f) yaw = std::atan2(a.x - b.x, a.z - b.z) * 180 / 3.14159265f - v.yaw;
        }
        yaw = std::round(std::fmod(yaw + 720.0f, 360.0f));
        // Ids of their own above the rest, so a new building renumbers nothing.
        json m;
        m["id"] = 90000 + int(&v - L.venues.data());
        m["name"] = "Building";
        m["template"] = v.model;
        m["transform"] = {{"rotation", Vec(0, yaw, 0)}};
        kids.push_back(m);
      }
      if (v.path.rfind("GasStations/", 0) == 0) {
        json m = obj("MapMarker");
        m["components"] = json::array({{{"type", "MapMarker"}}});
        kids.push_back(m);
      }
      float ahead = 6;
      for (const std::string& c : v.children) {
        if (c == "EnterPoint") continue;
        json k = obj(c);
        // A camera pose looks back down the line at the car, from above it.
        const bool camera = c.find("Camera") != std::string::npos;
        k["transform"] = camera ? json{{"position", Vec(0, 2.5f, ahead)}, {"rotation", Vec(12, 180, 0)}}
                                : json{{"position", Vec(0, 0.5f, ahead)}};
        ahead += 4;
        kids.push_back(k);
      }
      if (!kids.empty()) o["children"] = kids;
      (*parent)["children"].push_back(o);
    }
    children.push_back(venues);
  }
  {
    json p = obj("Props");
    json groups = json::array();
    for (const char* kind : {"Tree", "Rock", "Fence", "Building"}) {
      json grp = obj(std::string(kind) + "s");
      json kids = json::array();
      for (const PropPlace& pp : props) {
        if (pp.kind != kind) continue;
        json o;
        o["id"] = nextId++;
        o["template"] = "Props/" + pp.kind;
        o["transform"] = {{"position", Vec(pp.x, pp.y, pp.z)}, {"rotation", Vec(0, pp.yaw, 0)}};
        kids.push_back(o);
      }
      grp["children"] = kids;
      groups.push_back(grp);
    }
    p["children"] = groups;
    children.push_back(p);
  }
  {
    json gd = obj("GroundDetection");
    auto colour = [](Surface s) { return json::array({Col(kSurfaces[s].rgb)}); };
    json e = json::array({
        {{"name", "Asphalt"}, {"tags", {"Road", "Building"}}, {"colors", colour(kAsphalt)}, {"frictionPresetEnum", "TarmacDry"}, {"smokeIntensity", 30}},
        {{"name", "Gravel"}, {"tags", {"DirtRoad"}}, {"colors", colour(kDirt)}, {"frictionPresetEnum", "Gravel"}, {"dustIntensity", 25}},
        {{"name", "Grass"}, {"colors", colour(kGrass)}, {"frictionPresetEnum", "Grass"}, {"powerReduction", 1.2}, {"dustIntensity", 5}},
        {{"name", "Sand"}, {"colors", colour(kSand)}, {"frictionPresetEnum", "Sand"}, {"powerReduction", 1.5}, {"speedReduction", 1.5}, {"dustIntensity", 40}},
        {{"name", "Rock"}, {"tags", {"Rock"}}, {"colors", colour(kRock)}, {"frictionPresetEnum", "Gravel"}, {"dustIntensity", 10}},
        {{"name", "Snow"}, {"colors", colour(kSnow)}, {"frictionPresetEnum", "Snow"}, {"speedReduction", 1.2}},
        {{"name", "Field"}, {"colors", colour(kField)}, {"frictionPresetEnum", "Grass"}, {"powerReduction", 1.3}, {"dustIntensity", 20}},
        {{"name", "Pavement"}, {"colors", colour(kPavement)}, {"frictionPresetEnum", "TarmacDry"}, {"smokeIntensity", 30}},
        {{"name", "Wood"}, {"tags", {"Fence", "Tree"}}, {"frictionPresetEnum", "Generic"}},
        {{"name", "Border"}, {"tags", {"MapBorder"}}, {"frictionPresetEnum", "Generic"}},
        {{"name", "Default"}, {"frictionPresetEnum", "Generic"}},
    });
    // What the tyres sound like on each ground: rolling, and skidding.
    for (json& g : e) {
      const std::string n = g["name"];
      const bool hard = n == "Asphalt" || n == "Pavement" || n == "Wood" || n == "Border";
      const char* roll = hard ? "Surfaces/Tarmac"
                         : n == "Grass" || n == "Field" ? "Surfaces/Grass"
                         : n == "Sand"                  ? "Surfaces/Sand"
                         : n == "Snow"                  ? "Surfaces/Snow"
                                                        : "Surfaces/Gravel";
      g["surfaceSoundComponent"] = {{"clip", roll}};
      g["skidSoundComponent"] = {{"clip", hard ? "Surfaces/SkidTarmac" : "Surfaces/SkidGravel"}};
      if (n != "Wood" && n != "Border") g["skidmarkMaterial"] = hard ? "Materials/Skidmark" : "Materials/SkidmarkLoose";
    }
    // Dust by day and by night. The wheels' dust takes its tint from fixed
    // entries, whatever they are: snow from the first, gravel from the
    // second, sand from the third, desert from the sixth.
    auto dust = [&](size_t i, std::array<float, 4> day, std::array<float, 4> night) {
      e[i]["dustColor"] = json::array({day[0], day[1], day[2], day[3]});
      e[i]["darkDustColor"] = json::array({night[0], night[1], night[2], night[3]});
    };
    dust(0, {0.92f, 0.93f, 0.96f, 0.55f}, {0.22f, 0.23f, 0.28f, 0.55f});  // snow's tint
    dust(1, {0.56f, 0.45f, 0.33f, 0.5f}, {0.13f, 0.11f, 0.09f, 0.5f});    // gravel
    dust(2, {0.82f, 0.72f, 0.52f, 0.5f}, {0.2f, 0.17f, 0.13f, 0.5f});     // sand's tint
    dust(3, {0.82f, 0.72f, 0.52f, 0.5f}, {0.2f, 0.17f, 0.13f, 0.5f});     // sand
    dust(5, {0.92f, 0.93f, 0.96f, 0.55f}, {0.22f, 0.23f, 0.28f, 0.55f});  // snow, and the desert's tint
    gd["components"] = json::array({{{"type", "GroundDetection"}, {"groundEntities", e},
                                     {"smokeTemplate", "Effects/TyreSmoke"}, {"dustTemplate", "Effects/Dust"}}});
    children.push_back(gd);
  }
  {
    json sun = obj("Sun");
    // A morning sun in the south-south-west, 25 degrees up: it lights the car
    // from behind as it drives north out of the town, and the start screen's
    // view over the town shows it.
    sun["transform"] = {{"position", Vec(0, 200, 0)}, {"rotation", Vec(25, 27, 0)}};
    sun["components"] = json::array({{{"type", "Light"}, {"lightType", "Directional"}, {"intensity", 0.75}, {"shadows", "Soft"}}});
    const int sunId = sun["id"].get<int>();
    children.push_back(sun);
    json sky = obj("Sky");
    sky["components"] = json::array({{{"type", "SceneRenderSettings"},
                                      {"fog", true},
                                      {"fogMode", "Linear"},
                                      {"fogStartDistance", 250},
                                      {"fogEndDistance", 1200},
                                      {"skybox", "World/Sky"},
                                      {"sun", "@" + std::to_string(sunId)}}});
    children.push_back(sky);
    json clock = obj("GameTime");
    clock["components"] = json::array({{{"type", "GameTime"},
                                        {"sunLight", "@" + std::to_string(sunId)},
                                        // The fog fades into the sky's horizon by day and by night.
                                        {"fogColorMax", "#B4CDE6"},
                                        {"fogColorMin", "#141C30"},
                                        // The houses' windows light up with the street lamps.
                                        {"emissiveMaterials", json::array({"Props/Windows"})},
                                        {"sunLightColorDay", "#FFF4E0"},
                                        {"sunLightColorNight", "#4060A0"},
                                        {"yellowDustColorDay", "#E6C35A"},
                                        {"yellowDustColorNight", "#5A4C2A"},
                                        {"redDustColorDay", "#B4643C"},
                                        {"redDustColorNight", "#4A2A1C"},
                                        {"whiteDustColorDay", "#E8E8E8"},
                                        {"whiteDustColorNight", "#50545C"},
                                        {"waterMaterial", "World/Water"},
                                        {"waterDayColor", "#2E7FB8"},
                                        {"waterNightColor", "#0C1C30"},
                                        {"bloomThresholdDay", 1.1},
                                        {"bloomThresholdNight", 0.7}}});
    children.push_back(clock);
  }
  root["children"] = children;
  json doc;
  doc["_comment"] = "The open world, written by worldgen from assets/world/layout.json; edit the layout, not this file.";
  doc["objects"] = json::array({root});
  out["resources/Levels/BigMap.json"] = doc.dump(1) + "\n";

  // What the drivability check looks at, from the stored heights.
  DriveWorld dw;
  dw.res = g.res;
  dw.origin = g.origin;
  dw.cell = g.cell;
  dw.heights = g.h;
  for (const Road& r : L.roads) {
    DriveWorld::Road dr{r.name, r.width, {}};
    for (const V3& p : r.samples) dr.samples.push_back({p.x, p.y, p.z});
    dw.roads.push_back(std::move(dr));
    // An end that joins no other road is a place to turn round.
    for (const V3& e : {r.samples.front(), r.samples.back()}) {
      bool joins = false;
      for (const Road& o : L.roads)
        if (&o != &r)
          for (const V3& q : o.samples) joins = joins || Dist({q.x, q.z}, {e.x, e.z}) < o.width;
      if (!joins) dw.turningAreas.push_back({r.name + " end", e.x, e.z});
    }
  }
  for (const Lake& lk : L.lakes)
    dw.water.push_back({lk.name, lk.surface, lk.at.x - lk.radius, lk.at.x + lk.radius, lk.at.z - lk.radius, lk.at.z + lk.radius});
  for (const TurningArea& t : L.turningAreas) dw.turningAreas.push_back({t.name, t.at.x, t.at.z});

  // Drive scripts: from the spawn to each venue along its road waypoints.
  for (const Venue& v : L.venues) {
    if (v.route.empty()) continue;
    std::string name = v.path;
    std::replace(name.begin(), name.end(), '/', '-');
    std::ostringstream s;
    s << "# Drives from the spawn to " << v.path << " along the roads (written by worldgen from layout.json).\n";
    // Between two route points on one road, the road's own waypoints every
    // 40 m, so the car follows the bends instead of cutting them.
    auto nearestSample = [&](const Road& r, V2 p, float& d) {
      size_t best = 0;
      d = 1e9f;
      for (size_t k = 0; k < r.samples.size(); ++k) {
        float dd = Dist({r.samples[k].x, r.samples[k].z}, p);
        if (dd < d) d = dd, best = k;
      }
      return best;
    };
    std::vector<V2> path;
    for (size_t i = 0; i < v.route.size(); ++i) {
      if (i > 0) {
        for (const Road& r : L.roads) {
          float da, db;
          size_t a = nearestSample(r, v.route[i - 1], da), b = nearestSample(r, v.route[i], db);
          if (da > 12 || db > 12 || a == b) continue;
          const int stepDir = b > a ? 1 : -1;
          for (long k = long(a) + 10 * stepDir; stepDir > 0 ? k < long(b) - 4 : k > long(b) + 4; k += 10 * stepDir)
            path.push_back({r.samples[size_t(k)].x, r.samples[size_t(k)].z});
          break;
        }
      }
      path.push_back(v.route[i]);
    }
    dw.drives.push_back({v.path, {v.path, v.at.x, v.at.z}, {v.path, path.back().x, path.back().z}});
    dw.turningAreas.push_back({v.path, v.at.x, v.at.z});
    double t = 1.0;
    for (size_t i = 0; i < path.size(); ++i) {
      const float x = path[i].x, z = path[i].z;
      const bool dirt = g.SampleNearest(g.road, x, z) == 2;
      const bool last = i + 1 == path.size();
      s << Num(float(t)) << " drive-to " << Num(x) << " " << Num(z) << " " << (last ? 25 : dirt ? 40 : 60) << "\n";
      t += 0.1;
    }
    out["scripts/world/drive-" + name + ".txt"] = s.str();
  }
  const std::vector<std::string> faults = CheckDrivable(dw);
  if (worldOut) *worldOut = std::move(dw);
  if (!faults.empty()) {
    error = "the world is not drivable:";
    for (const std::string& f : faults) error += "\n  " + f;
    return false;
  }
  return true;
}

}  // namespace offroad::worldgen
