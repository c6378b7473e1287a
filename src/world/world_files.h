#pragma once
// The world's data files as plain records: the heightfield's sidecar and the
// road centre lines that worldgen writes.
#include <string>
#include <utility>
#include <vector>

#include "platform/math/mathf.h"

namespace offroad {

struct TerrainInfo {
  int resolution = 0;  // samples per side
  float size = 0;      // metres per side
  float minHeight = 0, maxHeight = 0, seaLevel = 0;
  std::string groundTexture;  // beside the sidecar; empty for none
  // The ground texture's colour of each surface, by name (it doubles as the
  // surface map); only finite colours in 0..1 are kept.
  std::vector<std::pair<std::string, eng::Color>> surfaces;
};

struct RoadLine {
  std::string name;
  std::string kind;  // "asphalt" or "dirt"
  std::string tag;
  float width = 6;
  std::vector<eng::Vector3> points;  // centre line at the road surface
};

// False with `error` naming the file and what is wrong.
bool ReadTerrainInfo(const std::string& file, TerrainInfo& out, std::string& error);
bool ReadRoadLines(const std::string& file, std::vector<RoadLine>& out, std::string& error);
// A path below assets/: relative, no "." or ".." segments.
bool IsAssetRelativePath(const std::string& p);

}  // namespace offroad
