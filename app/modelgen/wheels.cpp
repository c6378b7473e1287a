// Tyres, the stock and 111 custom rims, and steering wheels.
#include <algorithm>
#include <cmath>

#include "modelgen.h"
#include "parts.h"

namespace modelgen {
namespace {
// Builds wheel and steering wheel geometry from lathes, boxes and cylinders, then packs it into
// named files held in memory. Material slots come first: AddCarMaterials fills a ModelBuilder and
// returns the slot numbers that the mesh functions stamp on their faces. Tyre and Rim model a
// wheel whose outer face looks to +x, and left wheels are mirrored from that. AddWheel puts both
// into a model under construction, while GenerateWheels writes tyres and rims as separate models
// and joins them through JSON templates, whose paths and ids must match the files written beside
// them.
constexpr float kPi = 3.14159265358979f;

// Keeps three significant digits and drops trailing zeros, so 0.35f goes into the JSON as 0.35,
// where std::to_string would give 0.350000.
std::string Num(float f) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3g", double(f));
  return buf;
}
}  // namespace

// The slots returned belong to the builder passed in, so each new ModelBuilder needs its own call
// before a mesh for it is built. The caller chooses the paint's asset and colour; the other
// materials are fixed.
CarMats AddCarMaterials(ModelBuilder& mb, const std::string& paintAsset, const Color& paint) {
  CarMats m{};
  m.paint = mb.Material(paintAsset, paint);
  m.plastic = mb.Material("Materials/Plastic", pal::kPlastic);
  m.chrome = mb.Material("Materials/Chrome", pal::kChrome);
  m.glass = mb.Material("Materials/Glass", pal::kGlass, true);
  m.tyre = mb.Material("Materials/Tyre", pal::kTyre);
  m.rim = mb.Material("Materials/Rim", pal::kRim);
  m.headlight = mb.Material("Materials/Headlight", Color(1, 1, 0.9f, 1));
  m.arrows = mb.Material("Materials/Arrows", Color(1, 0.45f, 0, 1));
  m.tail = mb.Material("TailLamp", pal::kTail);
  m.brake = mb.Material("BrakeLamp", Color(0.85f, 0.08f, 0.06f, 1));
  m.reverse = mb.Material("ReverseLamp", pal::kReverse);
  m.plate = mb.Material("Plate", pal::kPlate);
  m.seat = mb.Material("Seat", pal::kSeat);
  m.dash = mb.Material("Dashboard", pal::kDash);
  m.steel = mb.Material("Steel", pal::kSteel);
  // No material is added for skin, and -1 marks the slot as absent.
  m.skin = -1;
  return m;
}

namespace {

// The tyre about the x axis: sidewalls, a rounded shoulder and the tread,
// with lugs on off-road tyres.
void Tyre(MeshBuilder& b, const CarMats& m, float r, float w, bool chunky) {
  // The bead radius uses the same 0.64 factor as the rim's `rr`, so tyre and rim meet; change both
  // together. For r = 0.35 that is 0.224.
  const float h = w * 0.5f, inner = r * 0.64f;
  const int seg = 18;
  b.Lathe(Vector3(0), {{h * 0.96f, inner}, {h, r * 0.8f}, {h * 0.86f, r * 0.96f}, {h * 0.5f, r},
                       {-h * 0.5f, r}, {-h * 0.86f, r * 0.96f}, {-h, r * 0.8f}, {-h * 0.96f, inner}},
          seg, m.tyre);
  if (chunky) {
    for (int i = 0; i < seg; ++i) {
      // Lugs sit half a step round, at 10, 30, 50 degrees and so on. The even segment count keeps
      // the left and right alternation unbroken where the circle closes.
      const float a = 2 * kPi * (float(i) + 0.5f) / float(seg);
      const float side = (i % 2) ? 0.22f : -0.22f;
      const Quaternion q = eng::Quat::AngleAxis(-a * 180 / kPi, Vector3(1, 0, 0));
      // Before turning, the lug lies at +z, so its z size is radial: it reaches 0.995r + 0.03r =
      // 1.025r, just proud of the tread. Across the tyre it spans -0.01w to 0.45w or the mirror of
      // that, so the two rows overlap slightly at the middle.
      b.Box(q * Vector3(side * w, 0, r * 0.995f) + Vector3(0), Vector3(w * 0.46f, r * 0.14f, r * 0.06f), m.tyre,
            q * eng::Quat::Euler(0, 0, 0));
    }
  }
}

// The rim's outer face towards +x.
void Rim(MeshBuilder& b, const CarMats& m, float r, float w, const RimStyle& s) {
  // `face` is the plane in which the spokes' fronts lie, 55% of the way from the wheel's centre to
  // the tyre's side. With w = 0.28 it is at x = 0.077.
  const float h = w * 0.5f, rr = r * 0.64f, face = h * 0.55f;
  const int seg = 16;
  const int accent = s.accent ? m.plastic : m.rim;
  // The barrel and its outer lip.
  b.Lathe(Vector3(0), {{face, rr * 0.98f}, {face + 0.012f, rr}, {face + 0.012f, rr * 0.9f}}, seg, m.rim);
  // The dish behind the spokes.
  const float back = s.kind == 2 ? face - 0.05f : face - 0.03f;
  // The steel wheel's dish takes the rim colour so that the dark discs added below stand out as
  // holes; the other kinds get a dark dish to set off the spokes.
  b.Lathe(Vector3(0), {{back, rr * 0.9f}, {back, 0.001f}}, seg, s.kind == 5 ? m.rim : m.plastic);
  const float hub = rr * s.hub * 1.4f;
  b.Lathe(Vector3(0), {{back, hub}, {face + 0.01f, hub}, {face + 0.02f, hub * 0.55f}, {face + 0.02f, 0.001f}}, 8,
          accent);
  // Spokes run from the hub to 0.9rr, where the lip's inner edge ends. For r = 0.35 and s.hub =
  // 0.21 the hub is about 0.066, which leaves a length of about 0.136.
  const float len = rr * 0.9f - hub;
  auto spoke = [&](float angle, float width, float depth) {
    const Quaternion q = eng::Quat::AngleAxis(angle, Vector3(1, 0, 0));
    // Angle 0 points along +z. Taking half the depth off `face` keeps fronts flush whatever the
    // depth, and the extra 2% of length sinks both ends into hub and lip so no gap shows.
    b.Box(q * Vector3(face - depth * 0.5f, 0, hub + len * 0.5f), Vector3(depth, rr * width, len * 1.02f), m.rim, q);
  };
  // GenerateWheels asks for 3 to 10 spokes, so 9 and 10 both become 8 here. The lower bound also
  // keeps the divisions by n valid.
  const int n = std::clamp(s.spokes, 3, 8);
  for (int i = 0; i < n; ++i) {
    const float a = 360.0f * float(i) / float(n);
    switch (s.kind) {
      case 1:  // split spokes
        spoke(a - 6, s.spokeWidth * 0.6f, 0.03f);
        spoke(a + 6, s.spokeWidth * 0.6f, 0.03f);
        break;
      case 3:  // crossed lace
        spoke(a + 12, s.spokeWidth * 0.5f, 0.02f);
        spoke(a - 12, s.spokeWidth * 0.5f, 0.025f);
        break;
      case 5: {  // a steel wheel with round holes between its webs
        // Half a spoke step further on, midway between two webs: with n = 5 the webs are 72
        // degrees apart and the disc sits 36 degrees after its web. Nothing is cut out; a dark
        // cylinder stands for the hole.
        const Quaternion q = eng::Quat::AngleAxis(a + 180.0f / float(n), Vector3(1, 0, 0));
        b.Cylinder(q * Vector3(face - 0.01f, 0, hub + len * 0.55f), q * Vector3(face + 0.005f, 0, hub + len * 0.55f),
                   len * 0.22f, 8, m.plastic);
        spoke(a, s.spokeWidth * 1.6f, 0.02f);
        break;
      }
      default:
        spoke(a, s.spokeWidth, s.kind == 2 ? 0.05f : 0.035f);
    }
  }
  if (s.kind == 4) {  // beadlock ring with bolts
    b.Lathe(Vector3(0), {{face + 0.013f, rr * 1.0f}, {face + 0.03f, rr * 0.98f}, {face + 0.03f, rr * 0.86f},
                         {face + 0.013f, rr * 0.84f}},
            seg, accent);
    for (int i = 0; i < 8; ++i) {
      const Quaternion q = eng::Quat::AngleAxis(45.0f * float(i), Vector3(1, 0, 0));
      b.Box(q * Vector3(face + 0.035f, 0, rr * 0.92f), Vector3(0.012f, 0.02f, 0.02f), m.chrome, q);
    }
  }
}

}  // namespace

// Returns the parent node, which carries no mesh itself; rim and tyre hang under it at its origin,
// so moving or turning it takes both along.
int AddWheel(ModelBuilder& mb, const CarMats& m, const std::string& name, int parent, const Vector3& pos, float r,
             float w, bool left, const RimStyle& style, bool chunky) {
  const int node = mb.Node(name, parent, pos);
  MeshBuilder tyre, rim;
  Tyre(tyre, m, r, w, chunky);
  Rim(rim, m, r, w, style);
  // Mirroring from vertex 0 covers the whole mesh, so it has to follow the building and precede
  // MeshNode. It turns the rim's outer face to -x.
  if (left) {
    tyre.MirrorX(0);
    rim.MirrorX(0);
  }
  mb.MeshNode("Rim", node, Vector3(0), rim);
  mb.MeshNode("Tyre", node, Vector3(0), tyre);
  return node;
}

// The ring lies in the xy plane, centred on the origin, with +z towards the driver. Styles 1 to 5
// each change some detail, and any other value gives the plain three-spoke wheel.
void SteeringWheelMesh(MeshBuilder& b, const CarMats& m, float r, int style) {
  const int seg = 16;
  const float tube = style == 3 ? 0.022f : 0.017f;
  const int grip = style == 2 ? m.dash : m.seat;
  std::vector<Vector3> ring;
  for (int i = 0; i < seg; ++i) {
    const float a = 2 * kPi * float(i) / float(seg);
    ring.emplace_back(std::cos(a) * r, std::sin(a) * r, 0);
  }
  // A flat-bottomed sports wheel cuts the lowest segments straight.
  if (style == 4)
    for (auto& p : ring) p.y = std::max(p.y, -r * 0.78f);
  // The modulo joins the last point back to the first and closes the ring.
  for (int i = 0; i < seg; ++i) b.Cylinder(ring[size_t(i)], ring[size_t((i + 1) % seg)], tube, 6, grip);
  const int spokes = style == 1 ? 2 : (style == 5 ? 4 : 3);
  for (int i = 0; i < spokes; ++i) {
    // Two spokes lie level at 0 and 180 degrees, four form a cross at 45, 135, 225 and 315, and
    // three point straight down and to 30 and 150.
    const float a = spokes == 2 ? kPi * float(i) : (spokes == 4 ? kPi * (0.25f + 0.5f * float(i))
                                                                : -kPi * 0.5f + 2 * kPi * float(i) / 3.0f);
    const Vector3 tip(std::cos(a) * r, std::sin(a) * r, 0);
    b.Cylinder(Vector3(0, 0, 0.02f), tip, style == 3 ? 0.018f : 0.012f, 5, style == 3 ? m.chrome : m.dash);
  }
  // Hub with the horn pad, towards the driver (+z).
  b.Cylinder(Vector3(0, 0, -0.05f), Vector3(0, 0, 0.045f), r * 0.28f, 8, m.dash);
  b.Cylinder(Vector3(0, 0, 0.045f), Vector3(0, 0, 0.05f), r * 0.18f, 8, style == 3 ? m.chrome : m.plastic);
}

std::vector<GeneratedFile> GenerateWheels() {
  std::vector<GeneratedFile> out;
  // 111 rims of one size; the rim swap scales them to each car's wheels.
  // Each wheel of a rim's template is a shared tyre and that rim's face, a
  // model per side, so the 111 stay small.
  const float radius = 0.35f, width = 0.28f;
  // These four tyres are shared by all the rims, so their size must stay that of the rims built
  // below.
  for (int chunky = 0; chunky < 2; ++chunky)
    for (int left = 0; left < 2; ++left) {
      ModelBuilder mb;
      const CarMats m = AddCarMaterials(mb, "Materials/Rim", pal::kRim);
      MeshBuilder t;
      Tyre(t, m, radius, width, chunky != 0);
      if (left) t.MirrorX(0);
      mb.MeshNode("Tyre", -1, Vector3(0), t);
      out.push_back({std::string("wheels/Models/Tyre") + (chunky ? "Chunky" : "Road") + (left ? "L" : "R") + ".glb",
                     mb.Glb()});
    }
  for (int r = 1; r <= 111; ++r) {
    RimStyle s;
    // Remainders of r vary the look while giving the same rim for the same number on every run.
    // Rim 1 gets kind 1, 8 spokes, hub 0.21 and spoke width 0.05; rim 2 gets kind 2 and 5 spokes.
    s.kind = (r * 7) % 6;
    s.spokes = 3 + (r * 5) % 8;
    s.hub = 0.18f + 0.03f * float(r % 4);
    s.spokeWidth = 0.05f + 0.012f * float((r / 3) % 4);
    s.accent = (r % 3) == 0;
    const std::string name = "CustomWheel" + std::to_string(r);
    for (int left = 0; left < 2; ++left) {
      ModelBuilder mb;
      const CarMats m = AddCarMaterials(mb, "Materials/Rim", pal::kRim);
      MeshBuilder b;
      Rim(b, m, radius, width, s);
      if (left) b.MirrorX(0);
      mb.MeshNode("Rim", -1, Vector3(0), b);
      out.push_back({"wheels/Models/" + name + (left ? "L" : "R") + ".glb", mb.Glb()});
    }
    // Odd rims get the chunky tyre and even ones the road tyre. The side letter is appended per
    // wheel, and the result must equal a tyre file's path without .glb.
    const std::string tyre = std::string("wheels/Models/Tyre") + ((r % 2) ? "Chunky" : "Road");
    std::string objects;
    const char* wheels[4] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
    for (int i = 0; i < 4; ++i) {
      const char* side = (i % 2 == 0) ? "L" : "R";
      // Each wheel takes three ids, for itself, its tyre and its rim, after the root's 1. The
      // wheels thus get 2, 5, 8 and 11, which the visual references below spell out by hand; a
      // change of step or order must be made there too.
      const int id = 2 + i * 3;
      objects += std::string(i ? ",\n" : "") + "    {\"id\": " + std::to_string(id) + ", \"name\": \"" + wheels[i] +
                 "\", \"children\": [\n      {\"id\": " + std::to_string(id + 1) + ", \"name\": \"Tyre\", \"template\": \"" +
                 tyre + side + "\"},\n      {\"id\": " + std::to_string(id + 2) +
                 ", \"name\": \"Rim\", \"template\": \"wheels/Models/" + name + side + "\"}]}";
    }
    out.push_back({"wheels/" + name + ".json",
                   "{\"objects\": [\n  {\"id\": 1, \"name\": \"" + name + "\", \"components\": [\n"
                   "    {\"type\": \"CustomWheels\", \"radius\": " + Num(radius) + ", \"width\": " + Num(width) +
                   ",\n     \"frontLeftVisual\": \"@2\", \"frontRightVisual\": \"@5\", \"rearLeftVisual\": \"@8\", "
                   "\"rearRightVisual\": \"@11\"}],\n   \"children\": [\n" + objects + "]}\n]}\n"});
  }
  // Six steering wheels, each with the hand targets the driver's hands take.
  for (int w = 1; w <= 6; ++w) {
    ModelBuilder mb;
    const CarMats m = AddCarMaterials(mb, "Materials/Plastic", pal::kPlastic);
    // The radius cycles through 0.18, 0.19 and 0.17 as w counts up.
    const float r = 0.17f + 0.01f * float(w % 3);
    const std::string name = "SteeringWheel" + std::to_string(w);
    const int root = mb.Node("Wheel", -1, Vector3(0));
    MeshBuilder b;
    SteeringWheelMesh(b, m, r, w - 1);
    mb.SetMesh(root, b);
    // The driver's right is the wheel's -x (its +z faces the driver).
    auto target = [&](const char* n, float deg) {
      const float a = deg * kPi / 180;
      // Targets are children of the wheel node, so they turn with it. They sit on the ring's
      // circle, 0.02 towards the driver: 20 degrees at r = 0.18 gives about (0.169, 0.062, 0.02).
      mb.Node(n, root, Vector3(std::cos(a) * r, std::sin(a) * r, 0.02f));
    };
    target("HandTargetL", 20);
    target("HandTargetR", 160);
    target("GripL3", -45);
    target("GripR3", 225);
    target("GripL5", 160);
    target("GripR5", 20);
    target("CharacterHandL", 25);
    target("CharacterHandR", 155);
    out.push_back({"SteeringWheels/Models/" + name + ".glb", mb.Glb()});
    // This path is the root object's id followed by the model's node name, so renaming "Wheel" or
    // a target above means changing the strings below as well.
    const std::string p = "@1/Wheel/";
    out.push_back({"SteeringWheels/" + std::to_string(w) + ".json",
                   "{\"objects\": [\n  {\"id\": 1, \"name\": \"" + name + "\", \"template\": \"SteeringWheels/Models/" +
                       name + "\",\n   \"overrides\": [{\"path\": \"\", \"add\": [\n     {\"type\": \"CustomSteeringWheel\", "
                       "\"leftIkTarget\": \"" + p + "HandTargetL\", \"rightIkTarget\": \"" + p + "HandTargetR\",\n"
                       "      \"leftIkTarget3\": \"" + p + "GripL3\", \"rightIkTarget3\": \"" + p + "GripR3\",\n"
                       "      \"leftIkTarget5\": \"" + p + "GripL5\", \"rightIkTarget5\": \"" + p + "GripR5\",\n"
                       "      \"leftIkTargetCharacter\": \"" + p + "CharacterHandL\", \"rightIkTargetCharacter\": \"" +
                       p + "CharacterHandR\"}]}]}\n]}\n"});
  }
  return out;
}

}  // namespace modelgen
