// World props (trees, rocks, fences) and the cabin toys with their shop previews.
#include <algorithm>
#include <cmath>

#include "modelgen.h"
#include "parts.h"

namespace modelgen {
namespace {
constexpr float kPi = 3.14159265358979f;

// A tree of stacked cones on a trunk, about 8 m tall like its collider.
std::string Tree() {
  // The upper cones start inside the one below and are wider there, which gives the stepped
  // skirts: at y 3.4 the lowest cone has shrunk to 2.1 * 1.6 / 3.2 = 1.05, while the next begins
  // at 1.6. The trunk's top at 2.4 is hidden in the first cone, which starts at 1.8.
  ModelBuilder mb;
  const int bark = mb.Material("Bark", Color(0.4f, 0.27f, 0.16f, 1));
  const int leaves = mb.Material("Props/Tree", Color(0.18f, 0.42f, 0.17f, 1));
  const int leavesLight = mb.Material("LeavesLight", Color(0.27f, 0.52f, 0.2f, 1));
  MeshBuilder b;
  b.Cylinder(Vector3(0), Vector3(0, 2.4f, 0), 0.28f, 7, bark);
  b.Cone(Vector3(0, 1.8f, 0), Vector3(0, 5.0f, 0), 2.1f, 8, leaves);
  b.Cone(Vector3(0, 3.4f, 0), Vector3(0, 6.6f, 0), 1.6f, 8, leavesLight);
  b.Cone(Vector3(0, 5.0f, 0), Vector3(0, 8.0f, 0), 1.05f, 8, leaves);
  mb.MeshNode("Tree", -1, Vector3(0), b);
  return mb.Glb();
}

// A rock: a squashed, faceted lump with a smaller one beside it.
std::string Rock() {
  ModelBuilder mb;
  const int stone = mb.Material("Props/Rock", Color(0.48f, 0.47f, 0.45f, 1));
  const int moss = mb.Material("Moss", Color(0.36f, 0.42f, 0.26f, 1));
  MeshBuilder b;
  // The centre lies lower than the vertical radius, so the lump runs from 0.55 - 0.85 = -0.3 up to
  // 1.4 and its rounded underside stays below y = 0. The few segments and rings give it the
  // facets.
  b.Sphere(Vector3(0, 0.55f, 0), Vector3(1.2f, 0.85f, 1.0f), 7, 5, stone);
  // The moss is a flat cap whose top at 1.45 clears the stone's 1.4 by 0.05, so moving either one
  // changes how much green shows.
  b.Sphere(Vector3(0.05f, 1.2f, -0.1f), Vector3(0.7f, 0.25f, 0.55f), 6, 3, moss);
  b.Sphere(Vector3(1.0f, 0.25f, 0.6f), Vector3(0.45f, 0.35f, 0.4f), 6, 4, stone);
  mb.MeshNode("Rock", -1, Vector3(0), b);
  return mb.Glb();
}

// A post-and-rail fence 4 m long along z.
std::string Fence() {
  ModelBuilder mb;
  const int wood = mb.Material("Props/Fence", Color(0.54f, 0.41f, 0.27f, 1));
  const int dark = mb.Material("WoodDark", Color(0.42f, 0.3f, 0.19f, 1));
  MeshBuilder b;
  // Box takes a centre and full sizes: a height of 1.2 centred at 0.6 stands the posts on y = 0.
  // They sit at z = -1.9, 0 and 1.9.
  for (int i = 0; i < 3; ++i) b.Box(Vector3(0, 0.6f, -1.9f + 1.9f * float(i)), Vector3(0.14f, 1.2f, 0.14f), dark);
  // The rails end at z = -2 and 2, 0.03 past the outer posts, so fences set 4 m apart meet rail to
  // rail. At 0.06 thick they run inside the 0.14 posts, which keeps their side faces from
  // coinciding.
  b.Box(Vector3(0, 0.95f, 0), Vector3(0.06f, 0.14f, 4.0f), wood);
  b.Box(Vector3(0, 0.5f, 0), Vector3(0.06f, 0.14f, 4.0f), wood);
  mb.MeshNode("Fence", -1, Vector3(0), b);
  return mb.Glb();
}

// A toy about 10 cm tall, standing on or hanging from its slot.
std::string Toy(const std::string& name, float scale) {
  // The origin is the slot. Dice, Skull, Anchor and SheriffStar hang from y = 0 downwards, as does
  // PineTree except for its string; the others stand on y = 0 to within 5 mm. Toys with a face
  // look along +z. Sizes are in metres at scale 1.
  ModelBuilder mb;
  MeshBuilder b;
  // Material finds by name, so two colours in one toy need two names or the second colour is lost.
  // The order of these calls doesn't reach the file, because Glb lists materials by their first
  // use in a mesh.
  auto mat = [&](const char* n, Color c) { return mb.Material(n, c); };
  if (name == "Duck") {
    const int y = mat("DuckYellow", Color(1, 0.85f, 0.1f, 1)), o = mat("Beak", Color(1, 0.5f, 0.05f, 1));
    // Sphere takes radii where Box takes full sizes. The body spans 0 to 0.07 and the head 0.055
    // to 0.115, so the two overlap and show no gap; the beak's back end is likewise sunk into the
    // head.
    b.Sphere(Vector3(0, 0.035f, 0), Vector3(0.05f, 0.035f, 0.06f), 8, 5, y);
    b.Sphere(Vector3(0, 0.085f, 0.03f), Vector3(0.03f), 8, 5, y);
    b.Box(Vector3(0, 0.08f, 0.065f), Vector3(0.03f, 0.01f, 0.025f), o);
  } else if (name == "Dice") {
    const int w = mat("DiceWhite", Color(0.95f, 0.95f, 0.92f, 1)), d = mat("Pips", Color(0.1f, 0.1f, 0.1f, 1));
    b.Box(Vector3(0, -0.05f, 0), Vector3(0.05f), w, eng::Quat::Euler(20, 30, 10));
    b.Box(Vector3(0, -0.11f, 0), Vector3(0.05f), w, eng::Quat::Euler(-15, 60, 25));
    // The string shares the dark "Pips" material. It passes through the upper die and ends at
    // -0.08, between the two centres at -0.05 and -0.11.
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, -0.08f, 0), 0.002f, 4, d);
  } else if (name == "HulaDancer") {
    const int skin = mat("HulaSkin", Color(0.75f, 0.5f, 0.33f, 1)), grass = mat("Grass", Color(0.4f, 0.65f, 0.2f, 1));
    const int flower = mat("Flower", Color(0.95f, 0.3f, 0.5f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, 0.01f, 0), 0.035f, 10, mat("Base", Color(0.2f, 0.2f, 0.2f, 1)));
    b.Cone(Vector3(0, 0.01f, 0), Vector3(0, 0.06f, 0), 0.03f, 10, grass);
    // The body starts at 0.05, below the skirt's tip at 0.06, and is wide enough there to swallow
    // the tip.
    b.Cylinder(Vector3(0, 0.05f, 0), Vector3(0, 0.09f, 0), 0.015f, 6, skin);
    b.Sphere(Vector3(0, 0.105f, 0), Vector3(0.018f), 6, 4, skin);
    b.Cylinder(Vector3(0, 0.085f, 0), Vector3(0, 0.09f, 0), 0.022f, 8, flower);
  } else if (name == "PineTree") {
    const int g = mat("PineGreen", Color(0.1f, 0.45f, 0.2f, 1));
    // Three segments make the tree a slim three-sided pyramid, with its tip at the slot and the
    // string going on upwards from there.
    b.Cone(Vector3(0, -0.12f, 0), Vector3(0, 0, 0), 0.045f, 3, g);
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, 0.02f, 0), 0.002f, 3, mat("String", Color(0.9f, 0.9f, 0.9f, 1)));
  } else if (name == "Compass") {
    const int brass = mat("Brass", Color(0.8f, 0.65f, 0.25f, 1)), face = mat("Face", Color(0.95f, 0.93f, 0.85f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, 0.02f, 0), 0.04f, 12, brass);
    b.Cylinder(Vector3(0, 0.02f, 0), Vector3(0, 0.022f, 0), 0.034f, 12, face);
    // The needle's underside is at 0.024 - 0.0015 = 0.0225, just over the dial's top at 0.022, so
    // the two surfaces don't flicker. It reaches from the centre to z = 0.024, inside the dial's
    // 0.034 radius.
    b.Box(Vector3(0, 0.024f, 0.012f), Vector3(0.006f, 0.003f, 0.024f), mat("Needle", Color(0.85f, 0.1f, 0.1f, 1)));
  } else if (name == "Cactus") {
    const int g = mat("CactusGreen", Color(0.3f, 0.6f, 0.25f, 1)), pot = mat("Pot", Color(0.75f, 0.4f, 0.2f, 1));
    // With the base above the tip the cone stands on its point, which makes a pot that is widest
    // at its rim. The stem starts 0.005 below that rim.
    b.Cone(Vector3(0, 0.035f, 0), Vector3(0, 0, 0), 0.03f, 8, pot);
    b.Cylinder(Vector3(0, 0.03f, 0), Vector3(0, 0.11f, 0), 0.016f, 7, g);
    b.Cylinder(Vector3(0.012f, 0.06f, 0), Vector3(0.035f, 0.09f, 0), 0.008f, 6, g);
  } else if (name == "Cat") {
    const int fur = mat("Fur", Color(0.95f, 0.6f, 0.2f, 1)), eye = mat("CatEyes", Color(0.1f, 0.1f, 0.1f, 1));
    b.Sphere(Vector3(0, 0.03f, 0), Vector3(0.035f, 0.03f, 0.04f), 8, 5, fur);
    b.Sphere(Vector3(0, 0.075f, 0.02f), Vector3(0.028f), 8, 5, fur);
    b.Cone(Vector3(-0.015f, 0.095f, 0.02f), Vector3(-0.02f, 0.12f, 0.02f), 0.01f, 4, fur);
    b.Cone(Vector3(0.015f, 0.095f, 0.02f), Vector3(0.02f, 0.12f, 0.02f), 0.01f, 4, fur);
    // The eyes are thin boxes half sunk in the head: their fronts at z = 0.048 stand about 2 mm
    // proud of the curve at that spot. Pushed further back they would vanish inside it.
    b.Box(Vector3(-0.01f, 0.08f, 0.046f), Vector3(0.008f, 0.008f, 0.004f), eye);
    b.Box(Vector3(0.01f, 0.08f, 0.046f), Vector3(0.008f, 0.008f, 0.004f), eye);
  } else if (name == "Skull") {
    const int bone = mat("Bone", Color(0.92f, 0.9f, 0.82f, 1)), hole = mat("Sockets", Color(0.1f, 0.1f, 0.1f, 1));
    b.Sphere(Vector3(0, -0.06f, 0), Vector3(0.035f, 0.035f, 0.04f), 8, 5, bone);
    b.Box(Vector3(0, -0.09f, 0.012f), Vector3(0.04f, 0.02f, 0.035f), bone);
    b.Box(Vector3(-0.013f, -0.06f, 0.036f), Vector3(0.014f, 0.014f, 0.006f), hole);
    b.Box(Vector3(0.013f, -0.06f, 0.036f), Vector3(0.014f, 0.014f, 0.006f), hole);
    // The string ends at -0.025, which is the top of the skull: -0.06 + 0.035. Move one and the
    // other has to follow.
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, -0.025f, 0), 0.002f, 3, hole);
  } else if (name == "Dragon") {
    // `scale_` is a material index; the size factor is the parameter `scale`, applied to the
    // finished toy below.
    const int scale_ = mat("DragonGreen", Color(0.25f, 0.6f, 0.35f, 1)), wing = mat("Wing", Color(0.85f, 0.3f, 0.2f, 1));
    b.Sphere(Vector3(0, 0.035f, 0), Vector3(0.03f, 0.03f, 0.05f), 8, 5, scale_);
    b.Sphere(Vector3(0, 0.07f, 0.05f), Vector3(0.022f), 6, 4, scale_);
    b.Cone(Vector3(0, 0.03f, -0.04f), Vector3(0, 0.02f, -0.1f), 0.015f, 5, scale_);
    b.Box(Vector3(-0.035f, 0.06f, 0), Vector3(0.05f, 0.004f, 0.04f), wing, eng::Quat::Euler(0, 0, 25));
    b.Box(Vector3(0.035f, 0.06f, 0), Vector3(0.05f, 0.004f, 0.04f), wing, eng::Quat::Euler(0, 0, -25));
  } else if (name == "Anchor") {
    const int iron = mat("AnchorIron", Color(0.3f, 0.33f, 0.38f, 1)), rope = mat("Rope", Color(0.8f, 0.7f, 0.5f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, -0.02f, 0), 0.002f, 4, rope);
    // The axis runs along z here, so this short cylinder is a disc seen face on. The shank below
    // starts at -0.0275, inside the disc's lower edge at -0.03.
    b.Cylinder(Vector3(0, -0.02f, -0.003f), Vector3(0, -0.02f, 0.003f), 0.01f, 8, iron);
    b.Box(Vector3(0, -0.065f, 0), Vector3(0.01f, 0.075f, 0.008f), iron);
    b.Box(Vector3(0, -0.04f, 0), Vector3(0.05f, 0.008f, 0.008f), iron);
    // The arms and their flukes.
    b.Box(Vector3(-0.02f, -0.1f, 0), Vector3(0.04f, 0.009f, 0.008f), iron, eng::Quat::Euler(0, 0, -35));
    b.Box(Vector3(0.02f, -0.1f, 0), Vector3(0.04f, 0.009f, 0.008f), iron, eng::Quat::Euler(0, 0, 35));
    b.Cone(Vector3(-0.036f, -0.09f, 0), Vector3(-0.04f, -0.075f, 0), 0.008f, 4, iron);
    b.Cone(Vector3(0.036f, -0.09f, 0), Vector3(0.04f, -0.075f, 0), 0.008f, 4, iron);
  } else if (name == "Crystal") {
    const int gem = mat("CrystalBlue", Color(0.45f, 0.75f, 0.95f, 1)), pale = mat("CrystalPale", Color(0.7f, 0.9f, 1.0f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, 0.008f, 0), 0.03f, 8, mat("CrystalBase", Color(0.25f, 0.2f, 0.3f, 1)));
    b.Cone(Vector3(0, 0.008f, 0), Vector3(0, 0.1f, 0), 0.02f, 6, gem);
    // The side shards lean because their tips lie further out than their bases; all three stand on
    // the stand's top at 0.008.
    b.Cone(Vector3(0.018f, 0.008f, 0.006f), Vector3(0.03f, 0.065f, 0.01f), 0.011f, 5, pale);
    b.Cone(Vector3(-0.016f, 0.008f, -0.008f), Vector3(-0.028f, 0.055f, -0.012f), 0.01f, 5, gem);
  } else if (name == "Dinosaur") {
    const int g = mat("DinoGreen", Color(0.35f, 0.7f, 0.3f, 1)), belly = mat("DinoBelly", Color(0.85f, 0.85f, 0.5f, 1));
    b.Sphere(Vector3(0, 0.04f, 0), Vector3(0.025f, 0.025f, 0.045f), 8, 5, g);
    b.Sphere(Vector3(0, 0.035f, 0.01f), Vector3(0.018f, 0.018f, 0.03f), 6, 4, belly);
    b.Cylinder(Vector3(0, 0.05f, 0.03f), Vector3(0, 0.09f, 0.045f), 0.01f, 6, g);
    b.Sphere(Vector3(0, 0.095f, 0.055f), Vector3(0.014f, 0.012f, 0.02f), 6, 4, g);
    b.Cone(Vector3(0, 0.04f, -0.035f), Vector3(0, 0.025f, -0.09f), 0.013f, 5, g);
    // Four legs from two signs each. Their tops at 0.025 end just inside the body, whose underside
    // at these places is near 0.023; shorter legs would come loose.
    for (float x : {-0.015f, 0.015f})
      for (float z : {-0.02f, 0.02f}) b.Cylinder(Vector3(x, 0, z), Vector3(x, 0.025f, z), 0.006f, 5, g);
  } else if (name == "Football") {
    const int w = mat("BallWhite", Color(0.95f, 0.95f, 0.95f, 1)), k = mat("BallBlack", Color(0.1f, 0.1f, 0.1f, 1));
    b.Sphere(Vector3(0, 0.035f, 0), Vector3(0.035f), 10, 7, w);
    // The black patches are spheres flattened along the direction they stick out in. This one
    // reaches z = 0.032 + 0.006 = 0.038, 3 mm beyond the ball, and the rest of it is buried.
    b.Sphere(Vector3(0, 0.035f, 0.032f), Vector3(0.012f, 0.012f, 0.006f), 5, 3, k);
    b.Sphere(Vector3(0.03f, 0.045f, 0), Vector3(0.006f, 0.012f, 0.012f), 5, 3, k);
    b.Sphere(Vector3(-0.03f, 0.045f, 0), Vector3(0.006f, 0.012f, 0.012f), 5, 3, k);
    b.Sphere(Vector3(0, 0.068f, 0), Vector3(0.012f, 0.004f, 0.012f), 5, 3, k);
  } else if (name == "GoldenWrench") {
    const int gold = mat("Gold", Color(0.95f, 0.75f, 0.2f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, 0.006f, 0), 0.03f, 8, mat("WrenchStand", Color(0.2f, 0.15f, 0.12f, 1)));
    b.Box(Vector3(0, 0.05f, 0), Vector3(0.012f, 0.08f, 0.006f), gold);
    // The open jaw: a bridge and two prongs.
    b.Box(Vector3(0, 0.094f, 0), Vector3(0.032f, 0.01f, 0.006f), gold);
    // The prongs start at 0.096, inside the bridge that ends at 0.099, and leave a jaw 0.016 wide
    // between them.
    b.Box(Vector3(-0.012f, 0.106f, 0), Vector3(0.008f, 0.02f, 0.006f), gold);
    b.Box(Vector3(0.012f, 0.106f, 0), Vector3(0.008f, 0.02f, 0.006f), gold);
  } else if (name == "Penguin") {
    const int k = mat("PenguinBlack", Color(0.12f, 0.13f, 0.16f, 1)), w = mat("PenguinWhite", Color(0.95f, 0.95f, 0.92f, 1));
    const int o = mat("PenguinBeak", Color(1, 0.6f, 0.1f, 1));
    b.Sphere(Vector3(0, 0.04f, 0), Vector3(0.03f, 0.04f, 0.028f), 8, 5, k);
    // The white front is a smaller ellipsoid pushed forwards: it passes the black body at z =
    // 0.032 against 0.028, and stays inside it at the sides and back.
    b.Sphere(Vector3(0, 0.038f, 0.012f), Vector3(0.022f, 0.032f, 0.02f), 8, 5, w);
    b.Sphere(Vector3(0, 0.088f, 0), Vector3(0.02f), 8, 5, k);
    b.Cone(Vector3(0, 0.086f, 0.018f), Vector3(0, 0.083f, 0.034f), 0.006f, 5, o);
    b.Box(Vector3(-0.01f, 0.002f, 0.01f), Vector3(0.012f, 0.004f, 0.016f), o);
    b.Box(Vector3(0.01f, 0.002f, 0.01f), Vector3(0.012f, 0.004f, 0.016f), o);
  } else if (name == "Robot") {
    const int m = mat("RobotSteel", Color(0.65f, 0.68f, 0.72f, 1)), e = mat("RobotEyes", Color(0.2f, 0.8f, 1.0f, 1));
    b.Box(Vector3(0, 0.045f, 0), Vector3(0.04f, 0.04f, 0.025f), m);
    b.Box(Vector3(0, 0.085f, 0), Vector3(0.03f, 0.025f, 0.025f), m);
    // The head's front is at z = 0.0125, so the eyes, from 0.012 to 0.014, are anchored in it and
    // still show.
    b.Box(Vector3(-0.007f, 0.088f, 0.013f), Vector3(0.007f, 0.006f, 0.002f), e);
    b.Box(Vector3(0.007f, 0.088f, 0.013f), Vector3(0.007f, 0.006f, 0.002f), e);
    b.Cylinder(Vector3(0, 0.097f, 0), Vector3(0, 0.112f, 0), 0.002f, 4, m);
    b.Sphere(Vector3(0, 0.114f, 0), Vector3(0.004f), 5, 3, mat("RobotLamp", Color(0.95f, 0.2f, 0.2f, 1)));
    for (float x : {-0.01f, 0.01f}) b.Box(Vector3(x, 0.012f, 0), Vector3(0.012f, 0.025f, 0.015f), m);
    for (float x : {-0.026f, 0.026f}) b.Box(Vector3(x, 0.045f, 0), Vector3(0.01f, 0.035f, 0.01f), m);
  } else if (name == "SheriffStar") {
    const int gold = mat("StarGold", Color(0.95f, 0.78f, 0.25f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, -0.02f, 0), 0.002f, 4, mat("StarString", Color(0.3f, 0.2f, 0.1f, 1)));
    // The star's points as numbers, so every compiler's maths draws the same one.
    static const float kStar[10][2] = {{0.0f, -0.02f}, {0.00999f, -0.04625f}, {0.03804f, -0.04764f}, {0.01617f, -0.06525f}, {0.02351f, -0.09236f}, {0.0f, -0.077f}, {-0.02351f, -0.09236f}, {-0.01617f, -0.06525f}, {-0.03804f, -0.04764f}, {-0.00999f, -0.04625f}};
    // The outline starts at the top and alternates tips 0.04 and notches 0.017 from the centre (0,
    // -0.06). The notches make it concave, which Polygon's ear clipping can handle and a plain fan
    // from one corner could not in general.
    std::vector<Vector3> star;
    for (const auto& p : kStar) star.push_back(Vector3(p[0], p[1], 0.004f));
    b.Polygon(star, Vector3(0, 0, 1), gold);
    // The same points serve as the back plate at z = -0.004. Which way a plate faces follows from
    // the normal given to Polygon, since Tri turns each triangle to it.
    for (auto& p : star) p.z = -0.004f;
    std::reverse(star.begin(), star.end());
    b.Polygon(star, Vector3(0, 0, -1), gold);
    b.Cylinder(Vector3(0, -0.06f, -0.004f), Vector3(0, -0.06f, 0.006f), 0.012f, 8, mat("StarCentre", Color(0.8f, 0.6f, 0.15f, 1)));
  } else {  // Alien
    // This branch also takes any name without a branch of its own, so a new entry in ToyNames that
    // is not modelled above comes out as an alien under its own node name.
    const int green = mat("AlienGreen", Color(0.45f, 0.85f, 0.4f, 1)), eye = mat("AlienEyes", Color(0.05f, 0.05f, 0.08f, 1));
    b.Cylinder(Vector3(0, 0, 0), Vector3(0, 0.05f, 0), 0.018f, 6, green);
    b.Sphere(Vector3(0, 0.08f, 0), Vector3(0.035f, 0.04f, 0.033f), 8, 5, green);
    b.Sphere(Vector3(-0.014f, 0.085f, 0.027f), Vector3(0.01f, 0.014f, 0.006f), 6, 4, eye);
    b.Sphere(Vector3(0.014f, 0.085f, 0.027f), Vector3(0.01f, 0.014f, 0.006f), 6, 4, eye);
  }
  // Scaling is about the origin, so the slot stays at 0 while the duck's 0.115 height becomes 0.69
  // at factor 6. Tri has already dropped slivers at the small size, so toy and preview have the
  // same triangles.
  if (scale != 1) b.Transform(0, glm::scale(eng::Matrix4x4(1), Vector3(scale)));
  mb.MeshNode(name, -1, Vector3(0), b);
  return mb.Glb();
}

}  // namespace

// The names double as file names, node names and the keys of the branches in Toy, so a rename has
// to reach both places. Their order sets the order of the generated files. The list is built on
// the first call and lives until the program ends.
const std::vector<std::string>& ToyNames() {
  static const std::vector<std::string> toys = {"Duck",    "Dice",     "HulaDancer", "PineTree",     "Compass", "Cactus",
                                                "Cat",     "Skull",    "Dragon",     "Alien",        "Football", "Penguin",
                                                "Anchor",  "Crystal",  "Dinosaur",   "GoldenWrench", "Robot",  "SheriffStar"};
  return toys;
}

std::vector<GeneratedFile> GenerateProps() {
  std::vector<GeneratedFile> out;
  out.push_back({"Props/Models/Tree.glb", Tree()});
  out.push_back({"Props/Models/Rock.glb", Rock()});
  out.push_back({"Props/Models/Fence.glb", Fence()});
  // With three props and two files for each of the 18 toys, this returns 39 files.
  for (const std::string& toy : ToyNames()) {
    out.push_back({"Toys/" + toy + ".glb", Toy(toy, 1)});
    // The shop preview is the same toy, large enough for its preview camera.
    out.push_back({"Toys/Previews/" + toy + ".glb", Toy(toy, 6)});
  }
  return out;
}

std::vector<GeneratedFile> GenerateAll(const std::string& assetsRoot, std::string& error) {
  // The cars go first and apart from the rest because they read templates and can fail. `error` is
  // tested but not cleared here, so pass it in empty; on failure the caller gets no files at all
  // rather than a partial set.
  std::vector<GeneratedFile> all = GenerateCars(assetsRoot, error);
  if (!error.empty()) return {};
  // These generators share one signature without inputs, so a table of function pointers can run
  // them. The order in the list is the order of the files in the result.
  for (auto* part : {&GenerateWheels, &GenerateCharacters, &GenerateProps, &GenerateBuildings}) {
    auto files = (*part)();
    // The move iterators hand over the strings, so the model bytes are not copied; `files` is left
    // with hollow entries and ends with this pass.
    all.insert(all.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  }
  return all;
}

}  // namespace modelgen
