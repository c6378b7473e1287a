// The sixteen catalogue cars. Each is built round its template's wheels and
// body boxes, so what is drawn is what the simulation drives.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "modelgen.h"
#include "parts.h"

namespace modelgen {
namespace {

using json = nlohmann::json;
constexpr float kPi = 3.14159265358979f;

// The kind picks the cabin's outline in FrameOf, and with it how far the nose drops, where the
// lamps sit and which fixed parts a car gets.
enum class Kind { Hatch, Sedan, Jeep, Pickup, Van, CabForward, Buggy, Rover };

// How a car is dressed, apart from its measures, which come from the template through CarInfo and
// Frame. The defaults suit an off-road car, so LookOf switches chunky and flares off for the road
// cars.
struct Look {
  Kind kind = Kind::Jeep;
  Color paint;
  bool chunky = true;     // off-road tyres
  bool flares = true;     // wheel-arch flares
  bool roofRack = false, snorkel = false, spare = false, bullBar = false, spoiler = false;
  bool policeBar = false, towBoom = false, canvasBox = false, flatbed = false, dish = false, cage = false;
  RimStyle rim;
};

// One wheel as it is drawn: the name becomes the wheel's node name, and pos is where it rests,
// already lowered from its controller by ReadCar.
struct WheelInfo {
  std::string name;
  Vector3 pos;
  float radius = 0.35f, width = 0.28f;
};

// What the drawing takes from a template. lowC and lowS are the centre and size of the lower body
// box, upC and upS those of the upper one, and cam is the place of the cabin camera, from which
// Head puts the driver.
struct CarInfo {
  std::string dir, name;
  std::vector<WheelInfo> wheels;
  Vector3 lowC{0}, lowS{1}, upC{0}, upS{1}, cam{0};
};

// A name that matches no branch keeps the look set up here, a red jeep with the default rim, and
// no error is raised. A new car therefore needs a branch here as well as an entry in CarTemplates.
Look LookOf(const std::string& name) {
  auto Base = [](Kind k, Color c) {
    Look b;
    b.kind = k;
    b.paint = c;
    return b;
  };
  Look l = Base(Kind::Jeep, Color(0.8f, 0.2f, 0.15f, 1));
  auto rim = [&](int kind, int spokes) {
    l.rim.kind = kind;
    l.rim.spokes = spokes;
  };
  // Base replaces the whole Look, so in each branch the flags and the rim have to be set after it;
  // set before, they would be lost.
  if (name == "Hatchback") { l = Base(Kind::Hatch, Color(0.85f, 0.15f, 0.12f, 1)); l.chunky = false; l.flares = false; rim(0, 5); }
  else if (name == "DuneBuggy") { l = Base(Kind::Buggy, Color(0.95f, 0.6f, 0.1f, 1)); l.cage = true; rim(2, 6); }
  else if (name == "TrailScout") { l = Base(Kind::Jeep, Color(0.3f, 0.5f, 0.3f, 1)); l.spare = true; rim(5, 6); }
  else if (name == "FarmPickup") { l = Base(Kind::Pickup, Color(0.2f, 0.4f, 0.7f, 1)); rim(5, 5); }
  else if (name == "Ridgeback") { l = Base(Kind::Pickup, Color(0.75f, 0.75f, 0.72f, 1)); l.bullBar = true; rim(1, 6); }
  else if (name == "RallyRaid") { l = Base(Kind::Jeep, Color(0.1f, 0.35f, 0.8f, 1)); l.spoiler = true; l.roofRack = false; rim(2, 5); }
  else if (name == "Expedition") { l = Base(Kind::Jeep, Color(0.85f, 0.8f, 0.65f, 1)); l.roofRack = true; l.snorkel = true; l.spare = true; rim(5, 8); }
  else if (name == "RockCrawler") { l = Base(Kind::Jeep, Color(0.9f, 0.8f, 0.1f, 1)); l.cage = true; l.bullBar = true; rim(4, 8); }
  else if (name == "UtilityVan") { l = Base(Kind::Van, Color(0.92f, 0.92f, 0.9f, 1)); l.chunky = false; l.flares = false; rim(5, 6); }
  else if (name == "Monster") { l = Base(Kind::Pickup, Color(0.6f, 0.1f, 0.7f, 1)); rim(4, 6); }
  else if (name == "FlatbedTruck") { l = Base(Kind::CabForward, Color(0.8f, 0.3f, 0.1f, 1)); l.flatbed = true; rim(5, 8); }
  else if (name == "SixWheeler") { l = Base(Kind::CabForward, Color(0.35f, 0.4f, 0.25f, 1)); l.canvasBox = true; rim(5, 8); }
  else if (name == "CourierVan") { l = Base(Kind::Van, Color(0.95f, 0.75f, 0.1f, 1)); l.chunky = false; l.flares = false; rim(5, 6); }
  else if (name == "PatrolCar") { l = Base(Kind::Sedan, Color(0.12f, 0.14f, 0.2f, 1)); l.chunky = false; l.flares = false; l.policeBar = true; l.bullBar = true; rim(0, 6); }
  else if (name == "ScienceRover") { l = Base(Kind::Rover, Color(0.9f, 0.92f, 0.95f, 1)); l.dish = true; rim(2, 7); }
  else if (name == "TowTruck") { l = Base(Kind::CabForward, Color(0.95f, 0.45f, 0.05f, 1)); l.flatbed = true; l.towBoom = true; rim(5, 6); }
  return l;
}

bool ReadCar(const std::string& root, const std::string& dir, const std::string& name, CarInfo& car,
             std::string& error) {
  std::ifstream in(root + "/resources/" + dir + "/" + name + ".json");
  if (!in) {
    error = dir + "/" + name + ".json: cannot read";
    return false;
  }
  // With the last argument false, a syntax error comes back as a discarded value and not as an
  // exception, so the test below can report it with the file's name.
  json d = json::parse(in, nullptr, false);
  if (d.is_discarded() || !d.contains("objects") || d["objects"].empty()) {
    error = dir + "/" + name + ".json: not a template";
    return false;
  }
  car.dir = dir;
  car.name = name;
  std::map<long long, Vector3> positions;
  std::map<long long, std::string> names;
  // Wheel controllers are set aside during the walk and worked out after it, because a wheel may
  // refer by id to an object that comes later in the tree, and names is complete only then.
  std::vector<std::pair<json, Vector3>> wcs;
  int boxes = 0;
  auto vec = [](const json& j, Vector3 def) {
    return j.is_array() && j.size() == 3 ? Vector3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>()) : def;
  };
  std::function<void(const json&)> walk = [&](const json& o) {
    // The position is the object's own, as written in the template; a parent's offset is not
    // added. It reads as a place in the car's space only while the parents sit at the origin.
    Vector3 p = o.contains("transform") ? vec(o["transform"].value("position", json()), Vector3(0)) : Vector3(0);
    if (o.contains("id")) {
      positions[o["id"].get<long long>()] = p;
      names[o["id"].get<long long>()] = o.value("name", "");
    }
    for (const auto& c : o.value("components", json::array())) {
      const std::string type = c.value("type", "");
      if (type == "WheelController") wcs.emplace_back(c, p);
      if (type == "BoxCollider" && o.value("name", "") == "Body") {
        (boxes == 0 ? car.lowC : car.upC) = vec(c.value("center", json()), Vector3(0));
        (boxes == 0 ? car.lowS : car.upS) = vec(c.value("size", json()), Vector3(1));
        // The count decides which box is which: the first collider on Body is the lower body and
        // the second the upper. A third would overwrite the upper one, so the order of the
        // components in the template matters.
        ++boxes;
      }
      if (type == "CameraOnboard") car.cam = p;
    }
    for (const auto& ch : o.value("children", json::array())) walk(ch);
  };
  // Only the first entry of objects is read; others in the list are ignored.
  walk(d["objects"][0]);
  for (const auto& [c, wcPos] : wcs) {
    WheelInfo w;
    const json& wheel = c.value("wheel", json::object());
    w.radius = wheel.value("tireRadius", 0.35f);
    w.width = wheel.value("width", 0.28f);
    // The wheel model's node is named by the controller's visual reference
    // ("@200/Wheel_FrontLeft"); it rests 0.6 of the spring travel below the
    // controller, where the suspension holds it on level ground.
    const std::string ref = wheel.value("visual", "");
    // With a path the last part is the name, so "@200/Wheel_FrontLeft" gives "Wheel_FrontLeft".
    const size_t slash = ref.rfind('/');
    w.name = slash != std::string::npos ? ref.substr(slash + 1) : "Wheel";
    // A bare reference such as "@200" has no slash, so 200 is looked up among the names gathered
    // in the walk, and "Wheel" stays if it is not there. What follows the first character must
    // start with a number, or std::stoll throws.
    if (slash == std::string::npos && ref.size() > 1) {
      const long long id = std::stoll(ref.substr(1));
      if (names.count(id)) w.name = names[id];
    }
    // With the default travel of 0.3 the wheel is drawn 0.18 below its controller.
    const float travel = c.value("spring", json::object()).value("maxLength", 0.3f);
    w.pos = wcPos - Vector3(0, 0.6f * travel, 0);
    car.wheels.push_back(w);
  }
  // The later steps count on this: FrameOf takes the first and last axle without asking whether
  // there are any, and needs both boxes for the belt and the roof.
  if (car.wheels.size() < 4 || boxes < 2) {
    error = dir + "/" + name + ".json: needs four wheels and two body boxes";
    return false;
  }
  return true;
}

// The body's frame, worked out once from the template.
struct Frame {
  // Half the body's width; the heights of the underside, of the belt line where the lower body
  // ends, and of the roof; then the z of the nose and the tail. z grows towards the front.
  float hw, yB, yBelt, yRoof, zF, zR;
  std::vector<Vector3> axles;  // (radius, y, z) per axle, rear to front
  bool lifted = false;
  // Rear and front of the cabin at the belt, then front and rear at the roof. The differences
  // between the pairs are the lean of the windscreen and of the back.
  float zCr, zCf, zTopF, zTopR;  // cabin outline
  float zHood;                   // where the hood meets the cabin
  // How much narrower the cabin is at the roof than at the belt, on each side.
  float tumble;
};

// The tyre's radius plus clearance. The cut in the body, the flares, the ends of the body and the
// door's front edge use this same value, so they move together when it changes.
float ArchRadius(float r) { return r + 0.07f; }

// Measures the body from its boxes, stretches and lifts it to suit the wheels, then sets the cabin
// by kind. The cabin has to come last, since it is placed from the nose, the tail and the axles as
// they stand after the stretching.
Frame FrameOf(const CarInfo& car, const Look& look) {
  Frame f{};
  f.hw = car.lowS.x * 0.5f;
  f.yB = car.lowC.y - car.lowS.y * 0.5f + 0.1f;
  f.yBelt = car.lowC.y + car.lowS.y * 0.5f + 0.05f;
  f.yRoof = car.upC.y + car.upS.y * 0.5f - 0.03f;
  f.zF = car.lowS.z * 0.5f;
  f.zR = -car.lowS.z * 0.5f;
  std::map<int, Vector3> byZ;
  // Wheels whose z agrees to a hundredth share a key and make one axle: 1.352 and 1.349 both round
  // to 135. The last wheel read supplies the values, and the map's order lists the axles from rear
  // to front, which LowerOutline and BuildSuspension rely on.
  for (const auto& w : car.wheels) byZ[int(std::lround(w.pos.z * 100))] = Vector3(w.radius, w.pos.y, w.pos.z);
  for (const auto& [k, a] : byZ) f.axles.push_back(a);
  float archTop = -1e9f;
  for (const auto& a : f.axles) {
    archTop = std::max(archTop, a.y + ArchRadius(a.x));
    // Leaves at least 0.3 of body beyond the outermost arches. An axle at z 1.4 with radius 0.35
    // has an arch of 0.42, so the nose is at 2.12 or further.
    f.zF = std::max(f.zF, a.z + ArchRadius(a.x) + 0.3f);
    f.zR = std::min(f.zR, a.z - ArchRadius(a.x) - 0.3f);
  }
  // Big wheels under a normal body: the body rides above them on a frame.
  if (archTop > f.yBelt - 0.12f) {
    // Raises the belt to 0.12 above the highest arch, and the roof by as much, so the cabin keeps
    // its height. With arches up to 1.0 and a belt at 0.9, d is 0.22 and the belt goes to 1.12.
    const float d = archTop + 0.12f - f.yBelt;
    f.yBelt += d;
    f.yRoof += d;
    // Keeps the raised body at most 0.6 deep, so its underside rises too and shows the frame below
    // it.
    f.yB = std::max(f.yB, f.yBelt - 0.6f);
    f.lifted = true;
  }
  // The cabin's height. The leans below are multiples of it, so a taller cabin keeps its angles: a
  // hatch with h 0.6 has its windscreen's top 0.66 behind its foot.
  const float h = f.yRoof - f.yBelt;
  const Vector3 front = f.axles.back(), rear = f.axles.front();
  f.tumble = 0.1f;
  switch (look.kind) {
    case Kind::Hatch:
      f.zCf = front.z - 0.05f;
      f.zTopF = f.zCf - 1.1f * h;
      f.zCr = f.zR + 0.1f;
      f.zTopR = f.zCr + 0.45f * h;
      break;
    case Kind::Sedan:
      f.zCf = front.z - 0.25f;
      f.zTopF = f.zCf - 1.0f * h;
      f.zCr = rear.z + 0.2f;
      f.zTopR = f.zCr + 0.8f * h;
      break;
    case Kind::Jeep:
    case Kind::Buggy:
      f.zCf = front.z - ArchRadius(front.x) - 0.05f;
      f.zTopF = f.zCf - 0.45f * h;
      f.zCr = f.zR + 0.08f;
      f.zTopR = f.zCr + 0.1f * h;
      f.tumble = 0.06f;
      break;
    case Kind::Pickup:
      f.zCf = front.z - ArchRadius(front.x) - 0.05f;
      f.zTopF = f.zCf - 0.5f * h;
      // The cab takes 38 percent of the body but no more than 1.6: a body 4 long gets 1.52, one
      // 4.5 long would get 1.71 and is held to 1.6. The rest is left for the bed.
      f.zCr = f.zCf - std::min(1.6f, (f.zF - f.zR) * 0.38f);
      f.zTopR = f.zCr + 0.08f * h;
      break;
    case Kind::Van:
      f.zCf = f.zF - 0.85f;
      f.zTopF = f.zCf - 0.55f * h;
      f.zCr = f.zR + 0.04f;
      f.zTopR = f.zCr + 0.03f;
      f.tumble = 0.06f;
      break;
    case Kind::CabForward:
      f.zCf = f.zF - 0.12f;
      f.zTopF = f.zCf - 0.18f * h;
      f.zCr = f.zCf - 1.7f;
      f.zTopR = f.zCr + 0.02f;
      f.tumble = 0.05f;
      break;
    case Kind::Rover:
      f.zCf = front.z - 0.1f;
      f.zTopF = f.zCf - 0.9f * h;
      f.zCr = f.zR + 0.25f;
      f.zTopR = f.zCr + 0.5f * h;
      break;
  }
  f.zHood = f.zCf;
  return f;
}

// The lower body's side outline, counter-clockwise (z across, y up), with a
// notch over every wheel.
// An open car's cockpit (zFrom..zTo) is cut down from the belt by `well`.
std::vector<P2> LowerOutline(const Frame& f, float hoodDrop, float tailDrop, float well = 0, float wellFrom = 0,
                             float wellTo = 0) {
  // The points run forward along the underside and over each wheel, up the nose and back along the
  // top. The axles must be in order from rear to front, or the outline would cross itself.
  std::vector<P2> p;
  p.emplace_back(f.zR + 0.1f, f.yB);
  for (const auto& a : f.axles) {
    const float ra = ArchRadius(a.x);
    // The sine of the angle at which the underside meets the arch circle. The clamp keeps asin
    // defined when the underside passes clear above or below the circle. With the underside 0.15
    // above the hub and an arch of 0.42, s is 0.357 and the cut runs from about 159 to 21 degrees.
    const float s = std::clamp((f.yB - a.y) / ra, -0.95f, 0.95f);
    const float t0 = std::asin(s), from = kPi - t0, to = t0;
    // Nine points over the top of the wheel, from its rear side to its front. BuildBody's flares
    // repeat these angles, so a change here is needed there too.
    for (int k = 0; k <= 8; ++k) {
      const float t = from + (to - from) * float(k) / 8.0f;
      p.emplace_back(a.z + ra * std::cos(t), a.y + ra * std::sin(t));
    }
  }
  p.emplace_back(f.zF - 0.14f, f.yB);
  p.emplace_back(f.zF, f.yB + 0.14f);
  p.emplace_back(f.zF, f.yBelt - hoodDrop);
  p.emplace_back(f.zF - 0.08f, f.yBelt - hoodDrop * 0.5f + 0.01f);
  p.emplace_back(f.zHood, f.yBelt);
  // The top is walked backwards, so the front end of the cockpit comes first. wellTo must lie
  // behind zHood and ahead of wellFrom to keep the points in order.
  if (well > 0) {
    p.emplace_back(wellTo, f.yBelt);
    p.emplace_back(wellTo - 0.05f, f.yBelt - well);
    p.emplace_back(wellFrom + 0.05f, f.yBelt - well);
    p.emplace_back(wellFrom, f.yBelt);
  }
  p.emplace_back(f.zR, f.yBelt - tailDrop);
  p.emplace_back(f.zR, f.yB + 0.1f);
  return p;
}

// Convex outline helpers for windows.
std::vector<P2> ClipZ(const std::vector<P2>& poly, float zmin, float zmax) {
  // Walks the edges, keeps the points on the wanted side and adds a point where an edge crosses
  // the line. An outline wholly on the other side comes back empty.
  auto clip = [](const std::vector<P2>& in, float z, bool keepAbove) {
    std::vector<P2> out;
    for (size_t i = 0; i < in.size(); ++i) {
      const P2 a = in[i], b = in[(i + 1) % in.size()];
      const bool ia = keepAbove ? a.x >= z : a.x <= z, ib = keepAbove ? b.x >= z : b.x <= z;
      if (ia) out.push_back(a);
      if (ia != ib) {
        // The ends lie on different sides here, so b.x - a.x cannot be zero. For an edge from (0,
        // 0) to (2, 1) cut at 1.5, t is 0.75 and the new point is (1.5, 0.75).
        const float t = (z - a.x) / (b.x - a.x);
        out.push_back(a + (b - a) * t);
      }
    }
    return out;
  };
  return clip(clip(poly, zmin, true), zmax, false);
}

// Moves every edge inwards by d and takes the crossings of neighbouring edges as the new corners,
// so the border is equally wide all round. Neighbouring points must differ, because a zero-length
// edge has no direction.
std::vector<P2> Inset(const std::vector<P2>& poly, float d) {
  const size_t n = poly.size();
  std::vector<P2> out;
  if (n < 3) return out;
  float area = 0;
  for (size_t i = 0; i < n; ++i) area += poly[i].x * poly[(i + 1) % n].y - poly[(i + 1) % n].x * poly[i].y;
  // The sign of the area tells which way the outline runs. The normal built below is the left-hand
  // one, which points inwards on a counter-clockwise outline; s flips it on a clockwise one.
  const float s = area >= 0 ? 1.0f : -1.0f;
  for (size_t i = 0; i < n; ++i) {
    const P2 p0 = poly[(i + n - 1) % n], p1 = poly[i], p2 = poly[(i + 1) % n];
    auto inward = [&](P2 a, P2 b) {
      P2 e = glm::normalize(b - a);
      return P2(-e.y, e.x) * s;
    };
    const P2 n0 = inward(p0, p1), n1 = inward(p1, p2);
    const P2 a0 = p0 + n0 * d, a1 = p1 + n0 * d, b0 = p1 + n1 * d, b1 = p2 + n1 * d;
    const P2 r = a1 - a0, q = b1 - b0;
    const float den = r.x * q.y - r.y * q.x;
    // Neighbouring edges in line with each other have no single crossing point, and dividing by
    // den would blow up, so the shifted corner is used as it is.
    if (std::fabs(den) < 1e-6f) {
      out.push_back(a1);
    } else {
      const float t = ((b0.x - a0.x) * q.y - (b0.y - a0.y) * q.x) / den;
      out.push_back(a0 + r * t);
    }
  }
  return out;
}

// The shoelace sum, positive whichever way the outline runs and 0 for an empty one. The window
// code uses it to leave out slivers of glass.
float Area(const std::vector<P2>& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) a += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
  return std::fabs(a) * 0.5f;
}

// Builds one car as a tree of nodes in mb, from the measures in f. BuildBody has to run first,
// since the other steps hang their nodes on body. car and look are references, so both must
// outlive this object.
struct CarBuild {
  const CarInfo& car;
  const Look& look;
  const Frame f;
  ModelBuilder mb;
  CarMats m{};
  int body = -1;

  CarBuild(const CarInfo& c, const Look& l) : car(c), look(l), f(FrameOf(c, l)) {
    m = AddCarMaterials(mb, "Materials/Paint/" + c.name, l.paint);
  }

  // Half the cabin's width at height y, falling evenly from belt to roof and constant beyond them.
  // With hw 0.9 and tumble 0.1 it is 0.85 at the belt, 0.8 halfway and 0.75 at the roof.
  float CabinHw(float y) const {
    const float b = f.hw - 0.05f, t = f.hw - 0.05f - f.tumble;
    return b + (t - b) * std::clamp((y - f.yBelt) / std::max(0.01f, f.yRoof - f.yBelt), 0.0f, 1.0f);
  }
  // Points are (z, y), counter-clockwise from the rear at the belt. BuildWindows depends on this
  // order: the windscreen starts at point 1 and the rear window joins the last point to the first.
  // The rover has an extra bend at the front and at the back.
  std::vector<P2> CabinOutline() const {
    if (look.kind == Kind::Rover) {
      const float h = f.yRoof - f.yBelt;
      return {{f.zCr, f.yBelt},          {f.zCf, f.yBelt},         {f.zCf - 0.35f * h, f.yBelt + 0.6f * h},
              {f.zTopF, f.yRoof},        {f.zTopR, f.yRoof},       {f.zCr, f.yBelt + 0.55f * h}};
    }
    return {{f.zCr, f.yBelt}, {f.zCf, f.yBelt}, {f.zTopF, f.yRoof}, {f.zTopR, f.yRoof}};
  }
  // A cage opens a car of any kind, so the RockCrawler counts as open although it is a jeep. Open
  // cars get no cabin shell, side glass, mirrors or roof liner.
  bool Closed() const { return look.kind != Kind::Buggy && !look.cage; }

  // A flat piece of the cabin side at x = the cabin's width (+ `out`), right side.
  std::vector<Vector3> OnCabinSide(const std::vector<P2>& poly, float out) const {
    std::vector<Vector3> v;
    // An outline point holds z in x and height in y, hence the swap. Only the right side is made
    // here; the caller mirrors it for the left.
    for (const auto& p : poly) v.emplace_back(CabinHw(p.y) + out, p.y, p.x);
    return v;
  }
  Vector3 CabinSideNormal() const {
    // The side leans in by tumble over the cabin's height, so its normal tilts up by the same
    // ratio: 0.1 over 0.5 gives (1, 0.2) before normalizing.
    return glm::normalize(Vector3(1, f.tumble / std::max(0.01f, f.yRoof - f.yBelt), 0));
  }

  void BuildBody() {
    body = mb.Node("Body", -1, Vector3(0));
    MeshBuilder b;
    const bool boxy = look.kind == Kind::Van || look.kind == Kind::CabForward;
    // BuildHoodAndDoors and BuildLamps work out the same three values again. They must agree, or
    // the hood and the lamps no longer meet the nose cut here.
    const float hoodDrop = look.kind == Kind::Hatch || look.kind == Kind::Sedan || look.kind == Kind::Rover ? 0.14f
                           : boxy                                                                          ? 0.02f
                                                                                                           : 0.07f;
    // Open cars sit their crew in a well, not on the body's top.
    const float well = Closed() ? 0.0f : 0.26f;
    // The well reaches 0.6 behind and ahead of the driver's eyes, and its front is held just
    // behind the hood so that the outline's points stay in order. Closed cars pass 0, which leaves
    // the well out.
    b.Extrude(LowerOutline(f, hoodDrop, 0.05f, well, Head().z - 0.6f, std::min(f.zHood - 0.02f, Head().z + 0.6f)), f.hw,
              f.hw - 0.02f, m.paint);
    // The cabin: a loft that narrows towards the roof.
    if (Closed()) {
      b.Extrude(CabinOutline(), f.hw - 0.05f, f.hw - 0.05f - f.tumble, m.paint);
    } else {
      // Open cars: a padded rim round the cockpit.
      const float z0 = f.zR + 0.15f, z1 = f.zCf, zm = (z0 + z1) * 0.5f;
      for (int s = -1; s <= 1; s += 2)
        b.Box(Vector3(float(s) * (f.hw - 0.06f), f.yBelt + 0.03f, zm), Vector3(0.12f, 0.06f, z1 - z0), m.plastic);
      b.Box(Vector3(0, f.yBelt + 0.03f, z1), Vector3(f.hw * 2, 0.06f, 0.12f), m.plastic);
      b.Box(Vector3(0, f.yBelt + 0.03f, z0), Vector3(f.hw * 2, 0.06f, 0.12f), m.plastic);
    }
    // Wheel-arch flares and bumpers in dark plastic.
    if (look.flares) {
      for (int side = 0; side < 2; ++side) {
        // The mark is taken before a side's bands go in and handed to MirrorX for the second side,
        // so one piece of code shapes both.
        const size_t mark = b.mark();
        for (const auto& a : f.axles) {
          const float ra = ArchRadius(a.x);
          const float s = std::clamp((f.yB - a.y) / ra, -0.95f, 0.95f);
          const float t0 = std::asin(s);
          std::vector<P2> arc;
          for (int k = 0; k <= 8; ++k) {
            // The same arc as in LowerOutline, written as start plus span: 2 * t0 - kPi is the way
            // from kPi - t0 to t0. The flares follow the edge of the cut only while both match.
            const float t = (kPi - t0) + (2 * t0 - kPi) * float(k) / 8.0f;
            arc.emplace_back(a.z + ra * std::cos(t), a.y + ra * std::sin(t));
          }
          b.ArchBand(arc, P2(a.z, a.y), 0.08f, f.hw - 0.03f, f.hw + 0.07f, m.plastic);
        }
        if (side == 1) b.MirrorX(mark);
      }
    }
    const int bumper = look.kind == Kind::Hatch || look.kind == Kind::Van ? m.plastic : m.plastic;
    b.BevelBox(Vector3(0, f.yB + 0.1f, f.zF + 0.05f), Vector3(f.hw * 2 + 0.04f, 0.2f, 0.16f), 0.05f, bumper);
    b.BevelBox(Vector3(0, f.yB + 0.1f, f.zR - 0.05f), Vector3(f.hw * 2 + 0.04f, 0.2f, 0.16f), 0.05f, bumper);
    // Grille between the headlights.
    const float yLamp = f.yBelt - hoodDrop - 0.11f;
    // The grille ends 0.475 inside each flank, while the widest headlight's inner edge is at 0.28
    // + 0.15 = 0.43, so 0.045 stays free between them. On a narrow body the width is held at 0.3.
    b.Box(Vector3(0, yLamp - 0.02f, f.zF + 0.01f), Vector3(std::max(0.3f, f.hw * 2 - 0.95f), 0.18f, 0.03f), m.plastic);
    for (int i = 0; i < 4; ++i)
      b.Box(Vector3(0, yLamp - 0.08f + 0.04f * float(i), f.zF + 0.028f), Vector3(std::max(0.28f, f.hw * 2 - 0.99f), 0.012f, 0.01f),
            m.chrome);
    // Side mirrors.
    if (Closed())
      for (int s = -1; s <= 1; s += 2)
        b.Box(Vector3(float(s) * (f.hw + 0.06f), f.yBelt + 0.1f, f.zCf - 0.08f), Vector3(0.08f, 0.12f, 0.16f), m.paint);
    // A lifted body rides on a steel frame with the suspension below.
    if (f.lifted || look.kind == Kind::CabForward) {
      for (int s = -1; s <= 1; s += 2)
        b.Box(Vector3(float(s) * f.hw * 0.45f, car.lowC.y, 0), Vector3(0.14f, std::max(0.16f, f.yB - car.lowC.y + 0.1f), car.lowS.z * 0.9f),
              m.steel);
    }
    // The extras go into the same mesh as the body, so they have to be added before SetMesh hands
    // it over.
    BuildExtras(b);
    mb.SetMesh(body, b);
    BuildWindows();
  }

  // Each flag adds its parts on its own, so several can be combined; a tow truck, for one, has
  // both the flatbed and the boom.
  void BuildExtras(MeshBuilder& b) {
    const float h = f.yRoof - f.yBelt;
    if (look.kind == Kind::Pickup) {
      // The bed: side walls and the tailgate.
      const float zb0 = f.zR + 0.02f, zb1 = f.zCr - 0.04f, hgt = 0.32f;
      for (int s = -1; s <= 1; s += 2)
        b.Box(Vector3(float(s) * (f.hw - 0.05f), f.yBelt + hgt * 0.5f, (zb0 + zb1) * 0.5f), Vector3(0.08f, hgt, zb1 - zb0),
              m.paint);
      b.Box(Vector3(0, f.yBelt + hgt * 0.5f, zb0 + 0.04f), Vector3(f.hw * 2 - 0.1f, hgt, 0.08f), m.paint);
      b.Box(Vector3(0, f.yBelt + 0.01f, (zb0 + zb1) * 0.5f), Vector3(f.hw * 2 - 0.2f, 0.02f, zb1 - zb0 - 0.1f), m.plastic);
    }
    if (look.flatbed) {
      const float z0 = f.zR + 0.05f, z1 = f.zCr - 0.06f;
      b.Box(Vector3(0, f.yBelt + 0.05f, (z0 + z1) * 0.5f), Vector3(f.hw * 2 + 0.04f, 0.1f, z1 - z0), m.steel);
      // Six boards share the bed's length with a gap of 0.03: on a bed 3 long each has 0.5 to
      // itself and is 0.47 long.
      for (int i = 0; i < 6; ++i)
        b.Box(Vector3(0, f.yBelt + 0.105f, z0 + (z1 - z0) * (float(i) + 0.5f) / 6.0f), Vector3(f.hw * 2, 0.01f, (z1 - z0) / 6.0f - 0.03f),
              mb.Material("Wood", pal::kWood));
      b.Box(Vector3(0, f.yBelt + 0.45f, z1 - 0.03f), Vector3(f.hw * 2 - 0.1f, 0.8f, 0.06f), m.steel);  // headboard
      for (int s = -1; s <= 1; s += 2)
        b.Box(Vector3(float(s) * f.hw, f.yBelt + 0.2f, (z0 + z1) * 0.5f), Vector3(0.05f, 0.2f, z1 - z0), m.paint);
    }
    if (look.towBoom) {
      // The boom rises from behind the cab at a to its tip c near the tail; the cable and the hook
      // are placed from c and follow it if it moves.
      const Vector3 a(0, f.yBelt + 0.15f, f.zCr - 0.6f), c(0, f.yBelt + 1.2f, f.zR + 0.25f);
      b.Cylinder(a, c, 0.09f, 6, m.steel);
      b.Cylinder(c, c + Vector3(0, -0.55f, 0), 0.015f, 4, m.plastic);
      b.Box(c + Vector3(0, -0.6f, 0), Vector3(0.1f, 0.1f, 0.06f), m.chrome);
      b.Box(Vector3(0, f.yBelt + 0.1f, f.zCr - 0.6f), Vector3(0.4f, 0.2f, 0.4f), m.steel);
      // Amber beacons on the cab roof.
      b.Box(Vector3(0, f.yRoof + 0.05f, (f.zCr + f.zTopF) * 0.5f), Vector3(f.hw * 1.3f, 0.08f, 0.18f),
            mb.Material("Beacon", Color(1, 0.6f, 0.05f, 1)));
    }
    if (look.canvasBox) {
      const float z0 = f.zR + 0.05f, z1 = f.zCr - 0.08f;
      const int canvas = mb.Material("Canvas", pal::kCanvas);
      b.Box(Vector3(0, f.yBelt + 0.05f, (z0 + z1) * 0.5f), Vector3(f.hw * 2 + 0.04f, 0.1f, z1 - z0), m.steel);
      b.Frustum(Vector3(0, f.yBelt + 0.1f + h * 0.5f, (z0 + z1) * 0.5f), Vector3(f.hw * 2, h, z1 - z0), 0.12f, 0.0f, canvas);
      // Four hoops, the outer two 0.2 in from the ends. They are slightly wider and taller than
      // the canvas box, so they stand out from its sides.
      for (int i = 0; i < 4; ++i)
        b.Box(Vector3(0, f.yBelt + 0.1f + h * 0.5f, z0 + 0.2f + (z1 - z0 - 0.4f) * float(i) / 3.0f),
              Vector3(f.hw * 2 + 0.02f, h * 1.01f, 0.05f), m.steel);
    }
    // The rack rests on the roof, so an open car gets none even with the flag set.
    if (look.roofRack && Closed()) {
      const float z0 = f.zTopR + 0.15f, z1 = f.zTopF - 0.1f;
      for (int s = -1; s <= 1; s += 2)
        b.Box(Vector3(float(s) * (CabinHw(f.yRoof) - 0.1f), f.yRoof + 0.09f, (z0 + z1) * 0.5f), Vector3(0.05f, 0.05f, z1 - z0),
              m.plastic);
      // Dividing by 4 puts the first of the five bars at the rear end of the rails and the last at
      // the front end.
      for (int i = 0; i < 5; ++i)
        b.Box(Vector3(0, f.yRoof + 0.06f, z0 + (z1 - z0) * float(i) / 4.0f), Vector3(CabinHw(f.yRoof) * 2 - 0.2f, 0.03f, 0.04f),
              m.plastic);
      b.Box(Vector3(0, f.yRoof + 0.16f, (z0 + z1) * 0.5f - 0.2f), Vector3(0.7f, 0.14f, 0.5f), mb.Material("Canvas", pal::kCanvas));
    }
    if (look.snorkel) {
      const float x = f.hw + 0.04f, z = f.zCf + 0.05f;
      b.Cylinder(Vector3(x, f.yBelt - 0.15f, z), Vector3(x, f.yRoof + 0.08f, z - 0.02f), 0.045f, 6, m.plastic);
      b.Box(Vector3(x - 0.02f, f.yRoof + 0.1f, z + 0.03f), Vector3(0.1f, 0.09f, 0.14f), m.plastic);
    }
    if (look.spoiler) {
      b.Box(Vector3(0, f.yRoof + 0.04f, f.zTopR + 0.08f), Vector3(CabinHw(f.yRoof) * 2, 0.03f, 0.28f), m.paint);
      b.Box(Vector3(0, f.yRoof + 0.1f, f.zTopF - 0.35f), Vector3(0.3f, 0.1f, 0.5f), m.plastic);  // roof scoop
    }
    if (look.bullBar) {
      // The bumper's front face is at zF + 0.13, so tubes of radius 0.035 centred at 0.17 stand
      // just clear of it.
      const float z = f.zF + 0.17f;
      for (int s = -1; s <= 1; s += 2)
        b.Cylinder(Vector3(float(s) * f.hw * 0.55f, f.yB, z), Vector3(float(s) * f.hw * 0.45f, f.yBelt, z), 0.035f, 6, m.chrome);
      b.Cylinder(Vector3(-f.hw * 0.45f, f.yBelt, z), Vector3(f.hw * 0.45f, f.yBelt, z), 0.035f, 6, m.chrome);
    }
    if (look.cage) {
      // The roll cage: hoops over the seats joined along the roof line.
      const float top = f.yRoof, x = f.hw - 0.12f;
      // The hoops stand at the roof points of the cabin that an open car does not draw, so the
      // cage follows the shape a closed cab would have.
      const float zs[3] = {f.zTopF, (f.zTopF + f.zTopR) * 0.5f, f.zTopR};
      for (float z : zs) {
        b.Cylinder(Vector3(-x, f.yBelt, z), Vector3(-x + 0.06f, top, z), 0.035f, 6, m.steel);
        b.Cylinder(Vector3(x, f.yBelt, z), Vector3(x - 0.06f, top, z), 0.035f, 6, m.steel);
        b.Cylinder(Vector3(-x + 0.06f, top, z), Vector3(x - 0.06f, top, z), 0.035f, 6, m.steel);
      }
      for (int s = -1; s <= 1; s += 2) {
        b.Cylinder(Vector3(float(s) * (x - 0.06f), top, zs[0]), Vector3(float(s) * (x - 0.06f), top, zs[2]), 0.035f, 6, m.steel);
        // These two struts run from the cabin's front at the belt to the top of the first hoop,
        // along the line of a windscreen pillar.
        b.Cylinder(Vector3(float(s) * x, f.yBelt, f.zCf), Vector3(float(s) * (x - 0.06f), top, zs[0]), 0.035f, 6, m.steel);
      }
      if (look.kind == Kind::Buggy)  // the engine behind the seats
        b.BevelBox(Vector3(0, f.yBelt + 0.15f, f.zR + 0.45f), Vector3(0.7f, 0.35f, 0.6f), 0.08f, m.steel);
    }
    if (look.dish) {
      const Vector3 base(f.hw * 0.4f, f.yRoof, (f.zTopR + f.zTopF) * 0.5f - 0.3f);
      b.Cylinder(base, base + Vector3(0, 0.3f, 0), 0.03f, 6, m.steel);
      b.Cone(base + Vector3(0, 0.55f, 0.05f), base + Vector3(0, 0.32f, -0.05f), 0.28f, 10, m.chrome);
      b.Box(Vector3(-f.hw * 0.3f, f.yRoof + 0.06f, f.zTopR + 0.4f), Vector3(0.8f, 0.03f, 0.7f),
            mb.Material("SolarPanel", Color(0.1f, 0.15f, 0.35f, 1)));
      b.Cylinder(Vector3(-f.hw + 0.1f, f.yRoof, f.zTopR + 0.1f), Vector3(-f.hw + 0.1f, f.yRoof + 0.9f, f.zTopR + 0.1f),
                 0.01f, 4, m.plastic);
    }
  }

  void BuildWindows() {
    if (!Closed()) {
      // An open car still has a windscreen.
      const int ws = mb.Node("Windows", body, Vector3(0));
      MeshBuilder g;
      const float z = f.zCf - 0.05f, y0 = f.yBelt + 0.05f, y1 = f.yBelt + 0.45f;
      g.Quad(Vector3(-f.hw + 0.15f, y0, z), Vector3(-f.hw + 0.15f, y1, z - 0.15f), Vector3(f.hw - 0.15f, y1, z - 0.15f),
             Vector3(f.hw - 0.15f, y0, z), m.glass);
      mb.SetMesh(ws, g);
      return;
    }
    MeshBuilder g;
    const auto outline = CabinOutline();
    // The inset leaves a painted frame of 0.075 round the side glass. The doors inset the same
    // outline by the same amount, which keeps both panes in line.
    const auto side = Inset(outline, 0.075f);
    // The door's rear edge splits the side glass. This pane stops 0.05 behind it and the door's
    // begins 0.03 ahead of it, which leaves a post of 0.08 between them.
    const float zB = DoorRear();
    const float hb = f.hw - 0.05f, ht = hb - f.tumble;
    // Rear side windows (the door carries the front one); vans keep a solid side.
    const auto rear = ClipZ(side, -1e9f, zB - 0.05f);
    if (look.kind != Kind::Van && Area(rear) > 0.02f)
      for (int s = 0; s < 2; ++s) {
        const size_t mark = g.mark();
        // The pane stands 0.006 outside the paint; in the same plane the two would flicker.
        g.Polygon(OnCabinSide(rear, 0.006f), CabinSideNormal(), m.glass);
        if (s) g.MirrorX(mark);
      }
    // The windscreen and the rear window on the cabin's sloped faces.
    auto glassOn = [&](P2 lo, P2 hi, float outSign) {
      // Glazes one edge of the outline, pulled in at both ends to leave a frame. The outline runs
      // counter-clockwise, so the left-hand normal points into the cabin, and the callers pass -1
      // to turn it out.
      const P2 e = glm::normalize(hi - lo);
      const P2 a = lo + e * 0.07f, c = hi - e * 0.06f;
      const P2 n = P2(-e.y, e.x) * outSign;  // outward in (z, y)
      const Vector3 off = Vector3(0, n.y, n.x) * 0.008f;
      // The width is taken at each end's own height, since the cabin narrows upwards, less 0.08 a
      // side for the pillars.
      const float wa = (hb + (ht - hb) * std::clamp((a.y - f.yBelt) / (f.yRoof - f.yBelt), 0.f, 1.f)) - 0.08f;
      const float wc = (hb + (ht - hb) * std::clamp((c.y - f.yBelt) / (f.yRoof - f.yBelt), 0.f, 1.f)) - 0.08f;
      g.Polygon({Vector3(-wa, a.y, a.x) + off, Vector3(wa, a.y, a.x) + off, Vector3(wc, c.y, c.x) + off,
                 Vector3(-wc, c.y, c.x) + off},
                glm::normalize(Vector3(0, n.y, n.x)), m.glass);
    };
    if (look.kind == Kind::Rover) {
      glassOn(outline[1], outline[2], -1);
      glassOn(outline[2], outline[3], -1);
    } else {
      glassOn(outline[1], outline[2], -1);
    }
    if (look.kind != Kind::Pickup || true) glassOn(outline.back(), outline[0], -1);
    mb.MeshNode("Windows", body, Vector3(0), g);
  }

  // The driver's eyes: the cabin camera's place, kept inside the cab.
  Vector3 Head() const {
    Vector3 h = car.cam;
    // Keeps the eyes 0.5 ahead of the cabin's back and 0.7 behind its front. The cabin must be at
    // least 1.2 long, as std::clamp needs its lower bound not to exceed the upper. Seats, doors,
    // dash and the open car's well are all placed from this point.
    h.z = std::clamp(h.z, f.zCr + 0.5f, f.zCf - 0.7f);
    return h;
  }

  float DoorRear() const {
    // The door ends 0.38 behind the eyes, beside the seat's back. On the kinds with a short cab it
    // is also held 0.12 ahead of the cab's rear wall.
    float zB = Head().z - 0.38f;
    if (look.kind == Kind::Pickup || look.kind == Kind::CabForward) zB = std::max(zB, f.zCr + 0.12f);
    return zB;
  }

  void BuildHoodAndDoors() {
    // The hood: a panel from the cabin to the nose, hinged at the cabin.
    const bool boxy = look.kind == Kind::Van || look.kind == Kind::CabForward;
    const float hoodDrop = look.kind == Kind::Hatch || look.kind == Kind::Sedan || look.kind == Kind::Rover ? 0.14f
                           : boxy                                                                          ? 0.02f
                                                                                                           : 0.07f;
    {
      MeshBuilder h;
      const float w = f.hw - 0.07f;
      // The hinge is the node's origin and the panel's points are taken relative to it, so turning
      // the node about x opens the hood at the right edge.
      const Vector3 hinge(0, f.yBelt + 0.02f, f.zHood);
      const Vector3 nose(0, f.yBelt - hoodDrop * 0.5f + 0.03f, f.zF - 0.1f);
      h.Quad(Vector3(-w, 0, 0), Vector3(-w, nose.y - hinge.y, nose.z - hinge.z), Vector3(w, nose.y - hinge.y, nose.z - hinge.z),
             Vector3(w, 0, 0), m.paint);
      // Its front edge, so the panel has a thickness seen from the side.
      h.Box(Vector3(0, nose.y - hinge.y - 0.005f, nose.z - hinge.z), Vector3(w * 2, 0.02f, 0.02f), m.paint);
      if (look.kind == Kind::Jeep || look.kind == Kind::Pickup)  // a bonnet bulge
        h.Frustum(Vector3(0, 0.02f, (nose.z - hinge.z) * 0.5f), Vector3(w * 0.8f, 0.04f, std::fabs(nose.z - hinge.z) * 0.8f),
                  0.05f, 0.05f, m.paint);
      if (boxy) h.Box(Vector3(0, 0.0f, (nose.z - hinge.z) * 0.5f), Vector3(w * 2, 0.01f, std::fabs(nose.z - hinge.z)), m.paint);
      mb.MeshNode("Hood", body, hinge, h);
    }
    // Front doors, hinged at their front edge; each carries its window.
    const float zB = DoorRear();
    // The door starts near the windscreen's foot but gives way to the arch of any axle ahead of
    // its rear edge. With an axle at 1.2 and an arch of 0.42 its front is at 0.74.
    float zD = f.zCf + 0.05f;
    for (const auto& a : f.axles)
      if (a.z > zB) zD = std::min(zD, a.z - ArchRadius(a.x) - 0.04f);
    // A door squeezed below 0.5 gets its front edge moved forward again, even into the arch's
    // clearance; the rear edge stays, because the side glass is split there.
    if (zD - zB < 0.5f) zD = zB + 0.5f;
    const float y0 = f.yB + 0.08f, y1 = f.yBelt - 0.005f;
    for (int s = 0; s < 2; ++s) {
      const float sx = s == 0 ? -1.0f : 1.0f;
      // The node sits on the door's front edge, at the middle of its height, so a turn about y
      // swings it open. The 0.004 keeps the panel off the body's paint.
      const Vector3 hinge(sx * (f.hw + 0.004f), (y0 + y1) * 0.5f, zD);
      MeshBuilder d, w;
      d.Box(Vector3(0.01f, 0, (zB - zD) * 0.5f), Vector3(0.02f, y1 - y0, zD - zB), m.paint);
      d.Box(Vector3(0.025f, (y1 - y0) * 0.3f, (zB - zD) * 0.72f), Vector3(0.02f, 0.03f, 0.12f), m.chrome);  // handle
      const auto glassPoly = ClipZ(Inset(CabinOutline(), 0.075f), zB + 0.03f, zD - 0.02f);
      if (Closed() && Area(glassPoly) > 0.02f) {
        // The glass is measured from the hinge like the door itself. With hw 0.9 its x at the belt
        // is 0.85 + 0.006 - 0.904 = -0.048, a little inboard, because the cabin is narrower than
        // the body.
        std::vector<Vector3> pts;
        for (const auto& p : glassPoly)
          pts.emplace_back(CabinHw(p.y) + 0.006f - (f.hw + 0.004f), p.y - hinge.y, p.x - zD);
        w.Polygon(pts, CabinSideNormal(), m.glass);
      }
      // Both doors are shaped for the right side. The left one is mirrored after its panel and
      // glass are in, and before the meshes go to their nodes.
      if (s == 0) {
        d.MirrorX(0);
        w.MirrorX(0);
      }
      const int door = mb.MeshNode(s == 0 ? "DoorL" : "DoorR", body, hinge, d);
      // The glass is a child of the door and swings with it. An open car has no such node.
      if (!w.empty()) mb.MeshNode("Window", door, Vector3(0), w);
    }
  }

  void BuildLamps() {
    const bool boxy = look.kind == Kind::Van || look.kind == Kind::CabForward;
    const float hoodDrop = look.kind == Kind::Hatch || look.kind == Kind::Sedan || look.kind == Kind::Rover ? 0.14f
                           : boxy                                                                          ? 0.02f
                                                                                                           : 0.07f;
    const float yLamp = f.yBelt - hoodDrop - 0.11f;
    const int lights = mb.Node("Lights", body, Vector3(0));
    // Positions are relative to the group's node; the groups under Lights sit at the origin, while
    // the police bar's lamps count from the bar. A round lamp takes its diameter from size.x and
    // its depth from size.z, and size.y is not used.
    auto lamp = [&](int group, const char* name, Vector3 pos, Vector3 size, int mat, bool round) {
      MeshBuilder b;
      if (round)
        b.Cylinder(Vector3(0, 0, -size.z * 0.5f), Vector3(0, 0, size.z * 0.5f), size.x * 0.5f, 8, mat);
      else
        b.Box(Vector3(0), size, mat);
      mb.MeshNode(name, group, pos, b);
    };
    const bool roundLamps = look.kind == Kind::Jeep || look.kind == Kind::Buggy;
    const float lx = f.hw - 0.28f;
    int g = mb.Node("HeadLights", lights, Vector3(0));
    lamp(g, "HeadlightL", Vector3(-lx, yLamp, f.zF + 0.012f), Vector3(roundLamps ? 0.2f : 0.3f, 0.16f, 0.04f), m.headlight, roundLamps);
    lamp(g, "HeadlightR", Vector3(lx, yLamp, f.zF + 0.012f), Vector3(roundLamps ? 0.2f : 0.3f, 0.16f, 0.04f), m.headlight, roundLamps);
    g = mb.Node("FullBeams", lights, Vector3(0));
    // Beams go on the roof only where there is one: a closed jeep carries them above the
    // windscreen, while a caged one has them at the bumper.
    const bool roofBeams = look.roofRack || look.cage || look.kind == Kind::Jeep;
    const float by = roofBeams && Closed() ? f.yRoof + 0.08f : f.yB + 0.12f;
    const float bz = roofBeams && Closed() ? f.zTopF - 0.05f : f.zF + 0.14f;
    const int beam = mb.Material("FullBeam", Color(1, 1, 0.95f, 1));
    lamp(g, "BeamL", Vector3(-f.hw * 0.45f, by, bz), Vector3(0.13f, 0.13f, 0.06f), beam, true);
    lamp(g, "BeamR", Vector3(f.hw * 0.45f, by, bz), Vector3(0.13f, 0.13f, 0.06f), beam, true);
    const float ty = look.kind == Kind::Van || look.kind == Kind::CabForward ? f.yB + 0.35f : f.yBelt - 0.13f;
    g = mb.Node("RearLights", lights, Vector3(0));
    lamp(g, "TailL", Vector3(-(f.hw - 0.14f), ty, f.zR - 0.012f), Vector3(0.16f, 0.12f, 0.04f), m.tail, false);
    lamp(g, "TailR", Vector3(f.hw - 0.14f, ty, f.zR - 0.012f), Vector3(0.16f, 0.12f, 0.04f), m.tail, false);
    g = mb.Node("StopLights", lights, Vector3(0));
    // The rear lamps are stacked without overlap: the tail lamp spans ty - 0.06 to ty + 0.06, the
    // brake lamp starts at ty + 0.065 and the arrow ends at ty - 0.065. Changing one height means
    // checking its neighbours.
    lamp(g, "BrakeL", Vector3(-(f.hw - 0.14f), ty + 0.1f, f.zR - 0.012f), Vector3(0.16f, 0.07f, 0.04f), m.brake, false);
    lamp(g, "BrakeR", Vector3(f.hw - 0.14f, ty + 0.1f, f.zR - 0.012f), Vector3(0.16f, 0.07f, 0.04f), m.brake, false);
    g = mb.Node("ReverseLights", lights, Vector3(0));
    lamp(g, "ReverseL", Vector3(-(f.hw - 0.34f), ty, f.zR - 0.012f), Vector3(0.1f, 0.08f, 0.04f), m.reverse, false);
    lamp(g, "ReverseR", Vector3(f.hw - 0.34f, ty, f.zR - 0.012f), Vector3(0.1f, 0.08f, 0.04f), m.reverse, false);
    g = mb.Node("Indicators", lights, Vector3(0));
    // The headlight's outer edge is at most at hw - 0.13 and this arrow's inner edge at hw -
    // 0.105, so the two stay apart.
    lamp(g, "ArrowL", Vector3(-(f.hw - 0.07f), yLamp, f.zF + 0.012f), Vector3(0.07f, 0.1f, 0.04f), m.arrows, false);
    lamp(g, "ArrowR", Vector3(f.hw - 0.07f, yLamp, f.zF + 0.012f), Vector3(0.07f, 0.1f, 0.04f), m.arrows, false);
    lamp(g, "ArrowRearL", Vector3(-(f.hw - 0.14f), ty - 0.09f, f.zR - 0.012f), Vector3(0.16f, 0.05f, 0.04f), m.arrows, false);
    lamp(g, "ArrowRearR", Vector3(f.hw - 0.14f, ty - 0.09f, f.zR - 0.012f), Vector3(0.16f, 0.05f, 0.04f), m.arrows, false);
    if (look.policeBar) {
      const int bar = mb.Node("PoliceLightBar", body, Vector3(0, f.yRoof + 0.05f, (f.zTopF + f.zTopR) * 0.5f));
      MeshBuilder base;
      base.BevelBox(Vector3(0), Vector3(CabinHw(f.yRoof) * 1.7f, 0.06f, 0.22f), 0.02f, m.plastic);
      mb.SetMesh(bar, base);
      // Each light is 0.8 of the roof's half width and centred at 0.42 of it, so it spans 0.02 to
      // 0.82: a slit stays between red and blue, and both end within the base's 0.85.
      const float bx = CabinHw(f.yRoof) * 0.42f;
      lamp(bar, "RedLight", Vector3(-bx, 0.06f, 0), Vector3(CabinHw(f.yRoof) * 0.8f, 0.08f, 0.2f),
           mb.Material("PoliceRed", Color(0.8f, 0.05f, 0.05f, 1)), false);
      lamp(bar, "BlueLight", Vector3(bx, 0.06f, 0), Vector3(CabinHw(f.yRoof) * 0.8f, 0.08f, 0.2f),
           mb.Material("PoliceBlue", Color(0.05f, 0.15f, 0.85f, 1)), false);
    }
  }

  void BuildPlatesAndExhausts() {
    const int plates = mb.Node("Plates", body, Vector3(0));
    MeshBuilder p;
    p.Box(Vector3(0), Vector3(0.5f, 0.12f, 0.015f), m.plate);
    // The bumper ends at zF + 0.13, so the plate's centre at 0.14 puts its whole thickness in
    // front of it.
    mb.MeshNode("PlateFront", plates, Vector3(0, f.yB + 0.1f, f.zF + 0.14f), p);
    mb.MeshNode("PlateRear", plates, Vector3(0, f.yB + 0.32f, f.zR - 0.02f), p, eng::Quat::Euler(0, 180, 0));
    const int ex = mb.Node("Exhausts", body, Vector3(0));
    const int pipes = look.kind == Kind::CabForward || look.kind == Kind::Buggy ? 2 : 1;
    for (int i = 0; i < pipes; ++i) {
      // The node sits at the pipe's mouth, facing back, where smoke comes out.
      const float x = pipes == 2 ? (i == 0 ? -0.25f : 0.25f) : f.hw * 0.55f;
      MeshBuilder e;
      // The half turn of the node makes its -z point forward in the car, so the pipe runs from the
      // mouth in under the body.
      e.Cylinder(Vector3(0, 0, 0), Vector3(0, 0, -0.35f), 0.045f, 8, m.chrome);
      mb.MeshNode("Exhaust" + std::to_string(i), ex, Vector3(x, f.yB + 0.02f, f.zR - 0.06f), e, eng::Quat::Euler(0, 180, 0));
    }
  }

  void BuildInterior() {
    const int in = mb.Node("Interior", body, Vector3(0));
    const Vector3 head = Head();
    const float floorY = f.yB + 0.06f;
    // The seat is 0.62 below the eyes, but at least 0.25 above the floor when the camera sits low.
    const float seatY = std::max(floorY + 0.25f, head.y - 0.62f);
    MeshBuilder seats;
    for (int s = -1; s <= 1; s += 2) {
      // Seats go on both sides at the same distance from the middle, whichever side the camera is
      // on. The nodes below keep the sign of head.x, so the driver's seat is on the camera's side
      // and the passenger's opposite.
      const float x = float(s) * std::fabs(head.x);
      seats.BevelBox(Vector3(x, seatY, head.z - 0.02f), Vector3(0.46f, 0.12f, 0.48f), 0.03f, m.seat);
      seats.BevelBox(Vector3(x, seatY + 0.33f, head.z - 0.3f), Vector3(0.46f, 0.6f, 0.1f), 0.03f, m.seat);
      seats.Box(Vector3(x, seatY + 0.72f, head.z - 0.3f), Vector3(0.24f, 0.16f, 0.08f), m.seat);
    }
    seats.Box(Vector3(0, floorY, (f.zCf + f.zCr) * 0.5f), Vector3(f.hw * 2 - 0.12f, 0.02f, f.zCf - f.zCr), m.dash);
    mb.MeshNode("Seats", in, Vector3(0), seats);
    mb.Node("DriverSeat", in, Vector3(head.x, seatY + 0.06f, head.z - 0.05f));
    mb.Node("PassengerSeatPoint", in, Vector3(-head.x, seatY + 0.06f, head.z - 0.05f));
    // Dashboard under the windscreen.
    // The cabin's front face leans back with the windscreen; the dash and
    // the wheel stay behind it.
    auto frontAt = [&](float y) {
      // The z of the windscreen at height y, running from its foot at the belt to its top at the
      // roof.
      return f.zCf + (f.zTopF - f.zCf) * std::clamp((y - f.yBelt) / std::max(0.01f, f.yRoof - f.yBelt), 0.0f, 1.0f);
    };
    const float dashY = std::max(head.y - 0.3f, f.yBelt + 0.02f);
    // The dash is 0.55 ahead of the eyes, or closer if the windscreen is in the way. Its top edge
    // is at dashY - 0.08 + 0.11 = dashY + 0.03, the height asked for, and its half depth of 0.18
    // leaves 0.02 to the glass.
    const float dashZ = std::min(head.z + 0.55f, frontAt(dashY + 0.03f) - 0.2f);
    MeshBuilder dash;
    dash.Frustum(Vector3(0, dashY - 0.08f, dashZ), Vector3(f.hw * 2 - 0.16f, 0.22f, 0.36f), 0.0f, 0.08f, m.dash);
    // The hood's face towards the driver is at dashZ - 0.16 - 0.03 = dashZ - 0.19. The Speedometer
    // node is 0.002 in front of it, so the two must be moved together.
    dash.Box(Vector3(head.x, dashY + 0.045f, dashZ - 0.16f), Vector3(0.34f, 0.08f, 0.06f), m.plastic);  // gauge hood
    mb.MeshNode("Dashboard", in, Vector3(0), dash);
    // Where the speed readout's text sits: on the gauge hood's face, facing
    // the driver.
    mb.Node("Speedometer", in, Vector3(head.x, dashY + 0.045f, dashZ - 0.192f), eng::Quat::Euler(0, 180, 0));
    // The cabin clock: a dark panel mid-dash that the clock's text sits on.
    MeshBuilder clock;
    clock.Box(Vector3(0), Vector3(0.16f, 0.06f, 0.01f), mb.Material("ClockFace", Color(0.05f, 0.12f, 0.1f, 1)));
    const int clockNode =
        mb.MeshNode("CabinClock", in, Vector3(0, dashY + 0.05f, dashZ - 0.185f), clock, eng::Quat::Euler(-20, 180, 0));
    // The clock's text, just off the face so the face does not cover it.
    mb.Node("ClockText", clockNode, Vector3(0, 0, 0.007f));
    // The steering column turns the wheel's frame to face the driver; the
    // wheel under it has no turn of its own, so steering spins it about z.
    const float tilt = look.kind == Kind::CabForward || look.kind == Kind::Van ? 55.0f : 22.0f;
    // The wheel is 0.3 below the eyes and 0.42 ahead of them, drawn back where the windscreen
    // would come within 0.12 of it.
    const Vector3 wheelPos(head.x, head.y - 0.3f, std::min(head.z + 0.42f, frontAt(head.y - 0.1f) - 0.12f));
    const Quaternion col = eng::Quat::Euler(-tilt, 180, 0);
    const int column = mb.Node("SteeringColumn", in, wheelPos, col);
    MeshBuilder sw;
    const float r = 0.18f;
    SteeringWheelMesh(sw, m, r, look.kind == Kind::Hatch ? 4 : 0);
    sw.Cylinder(Vector3(0, 0, -0.05f), Vector3(0, 0, -0.35f), 0.03f, 6, m.dash);
    const int wheel = mb.MeshNode("SteeringWheel", column, Vector3(0), sw);
    // Marks a place on the rim by its angle from the wheel's +x. At 20 degrees and r 0.18 that is
    // (0.169, 0.062), lifted 0.02 towards the driver. The marks are children of the wheel and turn
    // with it.
    auto target = [&](int parent, const std::string& n, float deg) {
      const float a = deg * kPi / 180;
      mb.Node(n, parent, Vector3(std::cos(a) * r, std::sin(a) * r, 0.02f));
    };
    // The driver's left is the wheel's +x (its +z faces the driver).
    target(wheel, "HandTargetL", 20);
    target(wheel, "HandTargetR", 160);
    target(wheel, "GripL2", 0);
    target(wheel, "GripR2", 180);
    target(wheel, "GripL3", -45);
    target(wheel, "GripR3", 225);
    target(wheel, "GripL4", 80);
    target(wheel, "GripR4", 100);
    target(wheel, "GripL5", 160);
    target(wheel, "GripR5", 20);
    target(wheel, "CharacterHandL", 25);
    target(wheel, "CharacterHandR", 155);
    // Pedals where the driver's feet rest.
    const int pedals = mb.Node("Pedals", in, Vector3(0));
    const float pz = std::min(head.z + 0.7f, f.zCf + 0.05f);
    MeshBuilder pedal;
    pedal.Box(Vector3(0), Vector3(0.08f, 0.12f, 0.03f), m.plastic);
    mb.MeshNode("PedalL", pedals, Vector3(head.x - 0.1f, floorY + 0.1f, pz), pedal, eng::Quat::Euler(-30, 0, 0));
    mb.MeshNode("PedalR", pedals, Vector3(head.x + 0.12f, floorY + 0.1f, pz), pedal, eng::Quat::Euler(-30, 0, 0));
    // Three cabin toy slots, each with the cabin camera's pose for it.
    const int slots = mb.Node("ToySlots", body, Vector3(0));
    // The first slot hangs under the roof by the windscreen, or at its height on an open car. The
    // other two lie on the dash, on the -x side whichever side the driver has.
    const Vector3 slotPos[3] = {Vector3(0, Closed() ? f.yRoof - 0.14f : f.yBelt + 0.5f, f.zTopF - 0.12f),
                                Vector3(-std::fabs(head.x) * 0.2f, dashY + 0.03f, dashZ - 0.05f),
                                Vector3(-std::fabs(head.x) * 1.2f, dashY + 0.03f, dashZ - 0.05f)};
    for (int i = 0; i < 3; ++i) {
      const int s = mb.Node("ToySlot" + std::to_string(i), slots, slotPos[i]);
      const Vector3 eye = Vector3(head.x * 0.5f, head.y + 0.02f, head.z + 0.1f);
      // This local look hides the member of the same name for the rest of the loop.
      const Vector3 look = slotPos[i] - eye;
      // The pose is a child of the slot, so its position is the eye's offset from it. The slot has
      // no turn of its own, which is why a direction in the car's axes can be used as it is.
      mb.Node("CameraPose", s, eye - slotPos[i], eng::Quat::LookRotation(glm::normalize(look)));
    }
    // Roof liner and pillars, seen from the cabin camera.
    if (Closed()) {
      MeshBuilder liner;
      const float yl = f.yRoof - 0.02f, wl = CabinHw(f.yRoof) - 0.03f;
      // The liner faces down, since it is seen from the seats below.
      liner.Polygon({Vector3(-wl, yl, f.zTopR), Vector3(wl, yl, f.zTopR), Vector3(wl, yl, f.zTopF), Vector3(-wl, yl, f.zTopF)},
                    Vector3(0, -1, 0), m.seat);
      for (int s = -1; s <= 1; s += 2) {
        // The pillars' ends follow the cabin's width at the belt and at the roof, 0.05 inside, so
        // they lean in with the sides.
        const float x0 = float(s) * (CabinHw(f.yBelt) - 0.05f), x1 = float(s) * (CabinHw(f.yRoof) - 0.05f);
        liner.Cylinder(Vector3(x0, f.yBelt, f.zCf - 0.03f), Vector3(x1, f.yRoof - 0.02f, f.zTopF + 0.03f), 0.035f, 5, m.paint);
        liner.Cylinder(Vector3(x0, f.yBelt, DoorRear()), Vector3(x1, f.yRoof - 0.02f, DoorRear()), 0.04f, 5, m.paint);
      }
      mb.MeshNode("RoofLiner", in, Vector3(0), liner);
    }
  }

  void BuildSuspension() {
    const int sus = mb.Node("Suspension", body, Vector3(0));
    for (size_t i = 0; i < f.axles.size(); ++i) {
      const Vector3 a = f.axles[i];
      // The axles come rear first, so three of them give Rear, Middle and Front. The word goes
      // into the names of the axle and shock nodes.
      const std::string which = i == 0 ? "Rear" : (i + 1 == f.axles.size() ? "Front" : "Middle");
      MeshBuilder beam;
      beam.Cylinder(Vector3(-f.hw + 0.18f, 0, 0), Vector3(f.hw - 0.18f, 0, 0), 0.055f, 6, m.steel);
      beam.BevelBox(Vector3(0), Vector3(0.3f, 0.22f, 0.26f), 0.05f, m.steel);  // differential
      mb.MeshNode("Axle" + which, sus, Vector3(0, a.y, a.z), beam);
      for (int s = -1; s <= 1; s += 2) {
        // A shock from the body down to the axle, as its own part.
        const Vector3 top(float(s) * (f.hw - 0.3f), std::max(a.y + 0.32f, f.yB + 0.08f), a.z - 0.12f);
        MeshBuilder shock;
        // At least 0.32, because the top is held that far above the hub. The spring covers the
        // first 0.55 of the length and the rod starts at 0.5, so no gap shows between them.
        const float len = top.y - a.y;
        shock.Cylinder(Vector3(0), Vector3(0, -len * 0.55f, 0), 0.045f, 6, mb.Material("Spring", Color(0.85f, 0.55f, 0.1f, 1)));
        shock.Cylinder(Vector3(0, -len * 0.5f, 0), Vector3(0, -len, 0), 0.025f, 6, m.chrome);
        mb.MeshNode(std::string("Shock") + which + (s < 0 ? "L" : "R"), sus, top, shock);
      }
    }
  }

  void BuildWheels() {
    for (const auto& w : car.wheels) {
      const bool left = w.pos.x < 0;
      // The wheels get -1 as parent and not body, so they are placed in the car's own space and do
      // not move with the Body node.
      AddWheel(mb, m, w.name, -1, w.pos, w.radius, w.width, left, look.rim, look.chunky);
    }
    if (look.spare) {
      // The spare copies the size of the last wheel read from the template.
      const auto& w = car.wheels.back();
      const int n = AddWheel(mb, m, "SpareWheel", body, Vector3(0, (f.yBelt + f.yRoof) * 0.5f - 0.1f, f.zR - w.width * 0.5f - 0.02f),
                             w.radius, w.width, false, look.rim, look.chunky);
      mb.SetRotation(n, eng::Quat::Euler(0, 90, 0));  // its face to the back
    }
  }
};

}  // namespace

// Folder and name of each template; the name also picks the look in LookOf. The list is made on
// the first call and kept, so the reference stays valid.
const std::vector<std::pair<std::string, std::string>>& CarTemplates() {
  static const std::vector<std::pair<std::string, std::string>> cars = {
      {"Cars", "Hatchback"},       {"Cars", "DuneBuggy"},       {"Cars", "TrailScout"},     {"Cars", "FarmPickup"},
      {"Cars", "Ridgeback"},       {"Cars", "RallyRaid"},       {"Cars", "Expedition"},     {"Cars", "RockCrawler"},
      {"Cars", "UtilityVan"},      {"Cars", "Monster"},         {"Cars", "FlatbedTruck"},   {"Cars", "SixWheeler"},
      {"MissionCars", "CourierVan"}, {"MissionCars", "PatrolCar"}, {"MissionCars", "ScienceRover"},
      {"MissionCars", "TowTruck"}};
  return cars;
}

std::vector<GeneratedFile> GenerateCars(const std::string& assetsRoot, std::string& error) {
  std::vector<GeneratedFile> out;
  for (const auto& [dir, name] : CarTemplates()) {
    CarInfo car;
    // One bad template ends the run: the cars made so far are dropped, and the caller gets an
    // empty list with the reason in error.
    if (!ReadCar(assetsRoot, dir, name, car, error)) return {};
    const Look look = LookOf(name);
    CarBuild b(car, look);
    // BuildBody comes first because it creates the node the later steps use as parent; Glb is
    // taken only when every step has added its part.
    b.BuildBody();
    b.BuildHoodAndDoors();
    b.BuildLamps();
    b.BuildPlatesAndExhausts();
    b.BuildInterior();
    b.BuildSuspension();
    b.BuildWheels();
    out.push_back({dir + "/Models/" + name + ".glb", b.mb.Glb()});
  }
  return out;
}

}  // namespace modelgen
