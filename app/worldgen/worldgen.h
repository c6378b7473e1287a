#pragma once
// The open world's generator: from the designer's layout (assets/world/
// layout.json) to the files the game loads. The same layout always gives the
// same bytes, so the committed output can be checked against a fresh run.
#include <map>
#include <string>
#include <vector>

namespace offroad::worldgen {

// Relative path below assets/ -> file bytes.
using Files = std::map<std::string, std::string>;

// What a car meets in the generated world, for the drivability check: the
// stored ground, the road surfaces, the water and the places a car stops.
struct DriveWorld {
  struct Point {
    std::string name;
    float x = 0, z = 0;
  };
  struct Road {
    std::string name;
    float width = 0;
    struct Sample {
      float x = 0, y = 0, z = 0;  // y: the surface the road collider lies on
    };
    std::vector<Sample> samples;
  };
  struct Water {
    std::string name;
    float surface = 0, minX = 0, maxX = 0, minZ = 0, maxZ = 0;  // the trigger box
  };
  struct Drive {
    std::string venue;
    Point anchor, end;  // the venue's anchor and where its drive script stops
  };
  int res = 0;
  float origin = 0, cell = 1;
  std::vector<float> heights;  // [iz * res + ix], as the game reads them back
  std::vector<Road> roads;
  std::vector<Water> water;
  std::vector<Drive> drives;
  std::vector<Point> turningAreas;  // where jobs stop: a car must be able to turn there

  float HeightAt(float x, float z) const;  // bilinear, clamped to the edge
};

// Every place a car would be stuck or drowned, one line each: a road surface
// off its ground, a bank too steep to climb back from, a road under water, a
// drive that stops short of its venue, a stop with no room to turn.
std::vector<std::string> CheckDrivable(const DriveWorld& w);

// False with `error` when the layout is malformed or the world it makes is
// not drivable. `world`, when given, receives what the check looked at.
bool Generate(const std::string& layoutJson, Files& out, std::string& error, DriveWorld* world = nullptr);

}  // namespace offroad::worldgen
