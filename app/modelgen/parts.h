#pragma once
// Pieces more than one model shares: wheels, rims, steering wheels and the
// car materials.
#include <string>

#include "shapes.h"

namespace modelgen {

struct RimStyle {
  int spokes = 5;
  int kind = 0;         // 0 straight, 1 split, 2 dish, 3 cross-lace, 4 beadlock, 5 steel holes
  float hub = 0.22f;    // hub radius, share of the rim radius
  float spokeWidth = 0.07f;
  bool accent = false;  // dark centre cap and lip
};

// The materials every car uses, asset-bound where the game recognises them.
struct CarMats {
  int paint, plastic, chrome, glass, tyre, rim, headlight, arrows, tail, brake, reverse, plate, seat, dash, steel,
      skin;
};
CarMats AddCarMaterials(ModelBuilder& mb, const std::string& paintAsset, const Color& paint);

// A wheel node (axle along x, outer face towards +x on the right, -x on the
// left) with its "Tyre" and "Rim" children.
int AddWheel(ModelBuilder& mb, const CarMats& m, const std::string& name, int parent, const Vector3& pos,
             float radius, float width, bool left, const RimStyle& style, bool chunky);

// A steering wheel's mesh in its own frame: the rim in the x-y plane, the
// face towards -z (the driver looks along +z at it).
void SteeringWheelMesh(MeshBuilder& b, const CarMats& m, float radius, int style);

}  // namespace modelgen
