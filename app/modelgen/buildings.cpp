// The town's houses and the venues a player drives to: the gas stations, the
// car shop's showroom and the home garage (the car service's workshop and
// the mission garages are the scene's own). Each venue model faces +z, the
// way its car comes in.
#include <cmath>

#include "modelgen.h"
#include "shapes.h"

namespace modelgen {
namespace {

// The town's palette: plaster, brick, roof tiles and trims.
namespace town {
inline const Color kPlaster{0.86f, 0.8f, 0.68f, 1}, kBrick{0.62f, 0.33f, 0.25f, 1}, kRoof{0.6f, 0.24f, 0.17f, 1};
inline const Color kTrim{0.95f, 0.94f, 0.9f, 1}, kWindow{0.22f, 0.34f, 0.45f, 1}, kDoor{0.42f, 0.27f, 0.16f, 1};
inline const Color kConcrete{0.66f, 0.66f, 0.64f, 1}, kSteel{0.45f, 0.47f, 0.5f, 1}, kDark{0.18f, 0.19f, 0.21f, 1};
inline const Color kFuelRed{0.85f, 0.16f, 0.12f, 1}, kShopBlue{0.16f, 0.42f, 0.78f, 1};
inline const Color kLamp{1.0f, 0.9f, 0.6f, 1};
}  // namespace town

// A window on a wall facing `n` (a unit axis), its centre `c`: a frame and a
// pane standing a little proud of the wall.
void Window(MeshBuilder& b, const Vector3& c, const Vector3& n, float w, float h, int frame, int pane) {
  const bool alongX = std::abs(n.z) > 0.5f;  // the wall runs along x
  const Vector3 fs = alongX ? Vector3(w + 0.2f, h + 0.2f, 0.08f) : Vector3(0.08f, h + 0.2f, w + 0.2f);
  const Vector3 ps = alongX ? Vector3(w, h, 0.12f) : Vector3(0.12f, h, w);
  b.Box(c + n * 0.03f, fs, frame);
  b.Box(c + n * 0.05f, ps, pane);
  // A sill under it.
  const Vector3 ss = alongX ? Vector3(w + 0.35f, 0.1f, 0.25f) : Vector3(0.25f, 0.1f, w + 0.35f);
  b.Box(c + n * 0.1f - Vector3(0, h * 0.5f + 0.12f, 0), ss, frame);
}

// A town house, 10 x 7 x 10 m like its collider, its origin half a metre
// above the ground it stands on: two storeys of plaster on a brick plinth,
// windows all round, a door on each street side and a tiled gable roof.
std::string House() {
  ModelBuilder mb;
  const int wall = mb.Material("Props/Building", town::kPlaster), brick = mb.Material("Brick", town::kBrick);
  const int roof = mb.Material("RoofTiles", town::kRoof), trim = mb.Material("Trim", town::kTrim);
  // The panes are a shared asset: the day clock lights them at night.
  const int pane = mb.Material("Props/Windows", town::kWindow), door = mb.Material("Door", town::kDoor);
  MeshBuilder b;
  const float base = -0.5f, eaves = 4.3f, ridge = 6.5f, half = 4.8f;
  b.Box(Vector3(0, base + 0.45f, 0), Vector3(2 * half + 0.1f, 0.9f, 2 * half + 0.1f), brick);
  b.Box(Vector3(0, (base + 0.9f + eaves) * 0.5f, 0), Vector3(2 * half, eaves - base - 0.9f, 2 * half), wall);
  b.Box(Vector3(0, eaves + 0.08f, 0), Vector3(2 * half + 0.3f, 0.16f, 2 * half + 0.3f), trim);
  // The roof: a gable along x over the whole house, overhanging its walls.
  b.Extrude({{-half - 0.45f, eaves + 0.12f}, {half + 0.45f, eaves + 0.12f}, {0, ridge}}, half + 0.3f, half + 0.3f, roof, wall);
  b.Box(Vector3(0, 5.9f, 2.4f), Vector3(0.7f, 1.6f, 0.7f), brick);  // the chimney
  for (float sx : {-1.0f, 1.0f}) {
    const Vector3 nx(sx, 0, 0), nz(0, 0, sx);
    for (float u : {-3.0f, 0.0f, 3.0f}) {
      // Both storeys on the z walls; on the x walls (the streets) a door in the middle below.
      Window(b, Vector3(u, 1.6f, sx * half), nz, 1.2f, 1.3f, trim, pane);
      Window(b, Vector3(u, 3.3f, sx * half), nz, 1.2f, 1.2f, trim, pane);
      Window(b, Vector3(sx * half, 3.3f, u), nx, 1.2f, 1.2f, trim, pane);
      if (u != 0) Window(b, Vector3(sx * half, 1.6f, u), nx, 1.2f, 1.3f, trim, pane);
    }
    b.Box(Vector3(sx * (half + 0.05f), 1.2f, 0), Vector3(0.12f, 2.3f, 1.3f), trim);
    b.Box(Vector3(sx * (half + 0.1f), 1.15f, 0), Vector3(0.12f, 2.1f, 1.1f), door);
    b.Box(Vector3(sx * (half + 0.6f), 0.35f, 0), Vector3(1.0f, 0.15f, 1.8f), trim);  // the step
  }
  mb.MeshNode("House", -1, Vector3(0), b);
  return mb.Glb();
}

// A garage shell round a 6.5 x 8.6 m floor, the door opening at +z: walls
// 4.6 m high over a 4 m opening, a flat roof, a lamp and a sign band.
void GarageShell(MeshBuilder& b, int wall, int trim, int roof, int band, int lamp) {
  const float hx = 3.4f, hz = 4.45f, h = 4.6f;
  b.Box(Vector3(hx - 0.15f, h * 0.5f, 0), Vector3(0.3f, h, 2 * hz), wall);
  b.Box(Vector3(-hx + 0.15f, h * 0.5f, 0), Vector3(0.3f, h, 2 * hz), wall);
  b.Box(Vector3(0, h * 0.5f, -hz + 0.15f), Vector3(2 * hx, h, 0.3f), wall);
  b.Box(Vector3(0, 4.3f, hz - 0.15f), Vector3(2 * hx, 0.6f, 0.3f), band);  // over the opening
  b.Box(Vector3(0, h + 0.1f, 0), Vector3(2 * hx + 0.4f, 0.2f, 2 * hz + 0.4f), roof);
  b.Box(Vector3(0, h + 0.35f, hz + 0.05f), Vector3(2 * hx + 0.4f, 0.3f, 0.3f), trim);
  for (float sx : {-1.0f, 1.0f}) b.Box(Vector3(sx * (hx - 0.2f), 2.0f, hz), Vector3(0.45f, 4.0f, 0.35f), trim);
  b.Box(Vector3(0, 3.75f, hz + 0.25f), Vector3(0.8f, 0.25f, 0.35f), lamp);
  b.Box(Vector3(0, 0.02f, 0), Vector3(2 * hx - 0.6f, 0.04f, 2 * hz - 0.6f), trim);  // the floor
}

std::string HomeGarage() {
  ModelBuilder mb;
  const int wall = mb.Material("Brick", town::kBrick), trim = mb.Material("Trim", town::kTrim);
  const int roof = mb.Material("GarageRoof", town::kDark), band = mb.Material("GarageBand", town::kPlaster);
  const int lamp = mb.Material("GarageLampGlow", town::kLamp, false, Color(0.9f, 0.75f, 0.4f, 1));
  const int shelf = mb.Material("Steel", town::kSteel), box = mb.Material("Boxes", Color(0.7f, 0.55f, 0.35f, 1));
  MeshBuilder b;
  GarageShell(b, wall, trim, roof, band, lamp);
  // A shelf with boxes along the back wall.
  b.Box(Vector3(0, 1.0f, -3.9f), Vector3(4.0f, 0.08f, 0.6f), shelf);
  b.Box(Vector3(0, 2.0f, -3.9f), Vector3(4.0f, 0.08f, 0.6f), shelf);
  for (float x : {-1.3f, 0.2f, 1.2f}) b.Box(Vector3(x, 1.3f, -3.9f), Vector3(0.6f, 0.5f, 0.45f), box);
  mb.MeshNode("Garage", -1, Vector3(0), b);
  return mb.Glb();
}

// The roll-up door of a garage, shut across its 6.8 x 4 m opening at z 4.3.
std::string GarageDoor() {
  ModelBuilder mb;
  const int panel = mb.Material("DoorPanel", Color(0.78f, 0.8f, 0.82f, 1)), rib = mb.Material("DoorRib", town::kSteel);
  MeshBuilder b;
  b.Box(Vector3(0, 2.0f, 4.3f), Vector3(6.6f, 4.0f, 0.12f), panel);
  for (int i = 1; i < 8; ++i) b.Box(Vector3(0, 0.5f * float(i), 4.37f), Vector3(6.6f, 0.06f, 0.04f), rib);
  mb.MeshNode("Door", -1, Vector3(0), b);
  return mb.Glb();
}

// A gas station round its anchor: a canopy on four posts over two pump
// islands either side of the lane (+z is where cars come from), the kiosk
// beside it and a tall price sign. Drawn only: a car refuelled between the
// pumps turns round on the spot, and the posts and the kiosk stand where
// that circle runs.
std::string GasStation() {
  ModelBuilder mb;
  const int red = mb.Material("FuelRed", town::kFuelRed), white = mb.Material("Trim", town::kTrim);
  const int steel = mb.Material("Steel", town::kSteel), dark = mb.Material("Dark", town::kDark);
  const int glass = mb.Material("WindowPane", town::kWindow), concrete = mb.Material("Concrete", town::kConcrete);
  const int light = mb.Material("CanopyLight", Color(1, 1, 0.95f, 1), false, Color(0.8f, 0.8f, 0.75f, 1));
  MeshBuilder b;
  b.Box(Vector3(0, 0.03f, 0), Vector3(13, 0.06f, 16), concrete);  // the forecourt
  b.Box(Vector3(0, 5.3f, 0), Vector3(12, 0.7f, 15), white);
  b.Box(Vector3(0, 5.3f, 0), Vector3(12.1f, 0.3f, 15.1f), red);
  for (int i = 0; i < 3; ++i) b.Box(Vector3(0, 4.93f, -5.0f + 5.0f * float(i)), Vector3(8, 0.05f, 0.4f), light);
  for (float x : {-5.5f, 5.5f})
    for (float z : {-6.5f, 6.5f}) b.Box(Vector3(x, 2.5f, z), Vector3(0.4f, 5.0f, 0.4f), steel);
  for (float x : {-3.2f, 3.2f}) {
    b.Box(Vector3(x, 0.12f, 0), Vector3(1.0f, 0.24f, 4.4f), concrete);
    for (float z : {-1.1f, 1.1f}) {
      b.Box(Vector3(x, 0.95f, z), Vector3(0.6f, 1.5f, 0.7f), red);
      b.Box(Vector3(x, 1.35f, z), Vector3(0.64f, 0.35f, 0.5f), dark);  // the display
      b.Box(Vector3(x, 1.75f, z), Vector3(0.66f, 0.1f, 0.74f), white);
    }
  }
  // The kiosk, off the lane on the right.
  b.Box(Vector3(10.5f, 1.6f, -1.5f), Vector3(5, 3.2f, 6), white);
  b.Box(Vector3(10.5f, 3.35f, -1.5f), Vector3(5.3f, 0.3f, 6.3f), red);
  b.Box(Vector3(7.95f, 1.4f, -1.5f), Vector3(0.1f, 1.8f, 4.6f), glass);
  b.Box(Vector3(7.96f, 1.1f, 1.1f), Vector3(0.1f, 2.2f, 0.2f), steel);
  // The price sign by the road.
  b.Box(Vector3(-8.5f, 3.0f, 7.5f), Vector3(0.3f, 6, 0.3f), steel);
  b.Box(Vector3(-8.5f, 5.6f, 7.5f), Vector3(0.25f, 1.6f, 2.2f), red);
  b.Box(Vector3(-8.35f, 5.4f, 7.5f), Vector3(0.05f, 0.9f, 1.8f), white);
  mb.MeshNode("GasStation", -1, Vector3(0), b);
  return mb.Glb();
}

// The car shop: the road runs through its anchor along z, so the showroom
// hall stands beside it on the right (x 14 to 28, clear of a car turning
// round on the road), its glass front to the road; the sales car turns on a
// round stand at z 6.
std::string Showroom() {
  ModelBuilder mb;
  const int blue = mb.Material("ShopBlue", town::kShopBlue), white = mb.Material("Trim", town::kTrim);
  const int glass = mb.Material("WindowPane", town::kWindow), steel = mb.Material("Steel", town::kSteel);
  const int concrete = mb.Material("Concrete", town::kConcrete), stand = mb.Material("Stand", Color(0.85f, 0.86f, 0.88f, 1));
  const int flag = mb.Material("Flag", Color(0.95f, 0.8f, 0.2f, 1));
  MeshBuilder b;
  const float front = 14, back = 28, hz = 10;
  b.Box(Vector3((front + back) * 0.5f, 3.0f, 0), Vector3(back - front, 6, 2 * hz), white);
  b.Box(Vector3((front + back) * 0.5f, 6.2f, 0), Vector3(back - front + 0.4f, 0.4f, 2 * hz + 0.4f), blue);
  b.Box(Vector3(front - 0.06f, 2.6f, 0), Vector3(0.14f, 4.6f, 2 * hz - 4), glass);
  for (float z : {-8.0f, -4.0f, 0.0f, 4.0f, 8.0f}) b.Box(Vector3(front - 0.12f, 2.6f, z), Vector3(0.1f, 4.6f, 0.2f), steel);
  b.Box(Vector3(front - 0.15f, 5.4f, 0), Vector3(0.2f, 1.0f, 12), blue);  // the name band
  b.Box(Vector3(front - 5, 0.03f, 2), Vector3(10, 0.06f, 2 * hz + 8), concrete);  // the forecourt by the road
  b.Cylinder(Vector3(0, 0, 6), Vector3(0, 0.12f, 6), 3.4f, 24, stand);
  b.Cylinder(Vector3(0, 0.12f, 6), Vector3(0, 0.16f, 6), 3.0f, 24, blue);
  for (float z : {-9.0f, 13.0f}) {
    b.Cylinder(Vector3(front - 3.5f, 0, z), Vector3(front - 3.5f, 6, z), 0.08f, 6, steel);
    b.Box(Vector3(front - 3.5f, 5.3f, z + 0.6f), Vector3(0.04f, 1.3f, 1.1f), flag);
  }
  mb.MeshNode("Showroom", -1, Vector3(0), b);
  return mb.Glb();
}

// The solid parts of a venue as one mesh for its collider, so a venue adds
// no box shapes of its own to the world's shared ones.
struct Solid {
  Vector3 centre, size;
};
std::string Solids(const std::vector<Solid>& boxes) {
  ModelBuilder mb;
  const int m = mb.Material("Collider", Color(1, 0, 1, 1));
  MeshBuilder b;
  for (const Solid& s : boxes) b.Box(s.centre, s.size, m);
  mb.MeshNode("Collider", -1, Vector3(0), b);
  return mb.Glb();
}

}  // namespace

std::vector<GeneratedFile> GenerateBuildings() {
  return {{"Props/Models/Building.glb", House()},
          {"Venues/Models/HomeGarage.glb", HomeGarage()},
          {"Venues/Models/GarageDoor.glb", GarageDoor()},
          {"Venues/Models/GasStation.glb", GasStation()},
          {"Venues/Models/Showroom.glb", Showroom()},
          // The hall stands clear of a car turning round on the road.
          {"Venues/Models/ShowroomSolid.glb", Solids({{{21, 3, 0}, {14, 6, 20}}})}};
}

}  // namespace modelgen
