#include "world/world_terrain.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "world/world_files.h"

namespace offroad {

ENG_REGISTER_COMPONENT(WorldTerrain);
ENG_STATIC_RESET([] { WorldTerrain::obj = nullptr; });


void WorldTerrain::Awake() {
  obj = this;
  std::string error;
  if (!Load(error)) eng::Log::Error("WorldTerrain on '" + gameObject()->name + "': " + error);
}

void WorldTerrain::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

bool WorldTerrain::Load(std::string& error) {
  if (!IsAssetRelativePath(heightmap)) return error = "heightmap '" + heightmap + "' must be a path below assets/", false;
  TerrainInfo info;
  if (!ReadTerrainInfo(eng::Assets::Path(heightmap + ".json"), info, error)) return false;
  const int res = info.resolution;
  const float size = info.size, lo = info.minHeight, hi = info.maxHeight;
  auto img = eng::LoadPng16(eng::Assets::Path(heightmap + ".png"), 1, &error);
  if (!img) return false;
  if (img->width != res || img->height != res)
    return error = heightmap + ".png is " + std::to_string(img->width) + "x" + std::to_string(img->height) +
                   ", the sidecar says " + std::to_string(res), false;
  std::vector<float> h(size_t(res) * size_t(res));
  const float scale = (hi - lo) / 65535.0f;
  // The image's top row is the far (north) edge; the grid starts at the near one.
  for (int row = 0; row < res; ++row) {
    const uint16_t* src = &img->data16[size_t(row) * size_t(res)];
    float* dst = &h[size_t(res - 1 - row) * size_t(res)];
    for (int ix = 0; ix < res; ++ix) dst[ix] = lo + float(src[ix]) * scale;
  }
  res_ = res;
  size_ = size;
  seaLevel_ = info.seaLevel;
  if (auto* tc = gameObject()->GetComponent<eng::TerrainCollider>()) {
    if (!tc->SetHeights(size, size, res, h)) return error = "the terrain collider refused the heights", false;
  }
  heights_ = std::move(h);
  const std::string& groundName = info.groundTexture;
  if (!groundName.empty()) {
    const std::string dir = heightmap.find('/') == std::string::npos ? "" : heightmap.substr(0, heightmap.rfind('/') + 1);
    if (!IsAssetRelativePath(dir + groundName)) return error = heightmap + ".json: groundTexture must stay below assets/", false;
    std::string texError;
    ground_ = eng::LoadTexturePng(eng::Assets::Path(dir + groundName), texError);
    if (!ground_) return error = texError, false;
    if (auto* r = gameObject()->GetComponent<eng::Renderer>()) {
      if (auto m = r->sharedMaterial()) {
        m->SetTexture("_MainTex", ground_);
        // The drawn ground tells its surfaces apart by these colours.
        for (const auto& [name, colour] : info.surfaces) m->SetColor("_Key" + name, colour);
      }
    }
  }
  return true;
}

eng::Vector2 WorldTerrain::minCorner() const {
  const Vector3 p = transform()->position();
  return {p.x, p.z};
}

float WorldTerrain::HeightAt(float x, float z) const {
  if (heights_.empty()) return transform()->position().y;
  const Vector3 o = transform()->position();
  // A point off the map reads the nearest edge; a point that is not a number reads the corner.
  if (!std::isfinite(x)) x = o.x;
  if (!std::isfinite(z)) z = o.z;
  const float cell = size_ / float(res_ - 1);
  const float gx = Mathf::Clamp((x - o.x) / cell, 0.0f, float(res_ - 1));
  const float gz = Mathf::Clamp((z - o.z) / cell, 0.0f, float(res_ - 1));
  const int ix = std::min(int(gx), res_ - 2), iz = std::min(int(gz), res_ - 2);
  const float tx = gx - float(ix), tz = gz - float(iz);
  auto at = [&](int i, int k) { return heights_[size_t(k) * size_t(res_) + size_t(i)]; };
  const float a = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx;
  const float b = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * tx;
  return o.y + a + (b - a) * tz;
}

eng::Color WorldTerrain::SurfaceColorAt(float x, float z) const {
  if (!ground_ || !(size_ > 0)) return Color(0, 0, 0, 1);
  const Vector3 o = transform()->position();
  if (!std::isfinite(x)) x = o.x;
  if (!std::isfinite(z)) z = o.z;
  const float u = Mathf::Clamp01((x - o.x) / size_), v = Mathf::Clamp01((z - o.z) / size_);
  const int w = ground_->width(), hgt = ground_->height();
  return ground_->GetPixel(std::min(int(u * float(w)), w - 1), std::min(int(v * float(hgt)), hgt - 1));
}

}  // namespace offroad
