#pragma once
// The open world's ground: fills the object's TerrainCollider from the height
// samples and its renderer's main texture from the ground image (readable, so
// ground detection reads the surface colour under a wheel). The files sit
// below assets/: "<heightmap>.f32" (resolution x resolution little-endian
// floats, metres above the object, the near row first) with "<heightmap>.json"
// beside it (resolution, size, height range, ground texture). The collider
// and this component share the one array.
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

#include "platform/render/image.h"

namespace eng {
class Texture2D;
}

namespace offroad {

using eng::Color;
using eng::Mathf;
using eng::Vector3;

class WorldTerrain : public eng::Behaviour {
 public:
  static inline eng::Ref<WorldTerrain> obj;

  std::string heightmap = "world/terrain";

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  bool loaded() const { return heights_ != nullptr; }
  // World height of the ground under (x, z); outside the map the nearest edge.
  float HeightAt(float x, float z) const;
  // Ground texture colour under (x, z), clamped to the map; black without one.
  eng::Color SurfaceColorAt(float x, float z) const;
  // The map's extent in world x and z.
  eng::Vector2 minCorner() const;
  float size() const { return size_; }
  float seaLevel() const { return seaLevel_; }
  const std::shared_ptr<eng::Texture2D>& groundTexture() const { return ground_; }

  template <class V>
  void Visit(V& v) {
    v.field("heightmap", heightmap);
  }

 private:
  bool Load(std::string& error);
  // The ground image decodes on a worker while the rest of the scene loads;
  // its pixels are in place before the first step reads them (at Start, or
  // at the first surface query before it).
  void FinishGround() const;
  std::shared_ptr<const std::vector<float>> heights_;
  int res_ = 0;
  float size_ = 0, seaLevel_ = 0;
  std::shared_ptr<eng::Texture2D> ground_;
  mutable std::future<std::optional<eng::PngImage>> groundPixels_;
  std::string groundError_;
};

}  // namespace offroad
