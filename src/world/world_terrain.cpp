/*
 * Loads the height samples and their sidecar at Awake, shares the samples with the terrain
 * collider, and answers height and colour queries by world x and z. The object's position is the
 * map's low corner, and samples run along x within each row of z. The ground image arrives in two
 * steps: Load creates a texture of the right size and starts a worker to decode the pixels, then
 * FinishGround adopts them at Start, at a colour query or on destruction, whichever comes first.
 */
#include "world/world_terrain.h"

#include <filesystem>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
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

void WorldTerrain::Start() { FinishGround(); }

void WorldTerrain::OnDestroy() {
  // The worker writes through a pointer to groundError_, so it must end before the members go.
  // That string is declared after the future and would be destroyed before it.
  FinishGround();
  if (obj.get() == this) obj = nullptr;
}

void WorldTerrain::FinishGround() const {
  // False when no image was requested or its result was already taken, since get() leaves the
  // future invalid; repeated calls are therefore cheap.
  if (!groundPixels_.valid()) return;
  // Blocks until the decode ends, which also makes it sound to read groundError_ afterwards.
  std::optional<eng::PngImage> img = groundPixels_.get();
  if (!img || img->width != ground_->width() || img->height != ground_->height() || img->channels != 4) {
    eng::Log::Error("WorldTerrain on '" + gameObject()->name + "': " +
                    (img ? ground_->sourceFile + ": the image changed while it was read" : groundError_));
    return;
  }
  ground_->AdoptRgba32TopDown(img->width, img->height, std::move(img->data8));
  ground_->sourceFile.clear();
}

bool WorldTerrain::Load(std::string& error) {
  if (!IsAssetRelativePath(heightmap)) return error = "heightmap '" + heightmap + "' must be a path below assets/", false;
  TerrainInfo info;
  if (!ReadTerrainInfo(eng::Assets::Path(heightmap + ".json"), info, error)) return false;
  const int res = info.resolution;
  const float size = info.size;
  auto h = std::make_shared<std::vector<float>>();
  if (!eng::ReadFloatsLE(eng::Assets::Path(heightmap + ".f32"), size_t(res) * size_t(res), *h, error)) return false;
  // The sidecar's range bounds what the generator wrote (give or take its
  // rounding); a sample outside it, or not a number, is a damaged file.
  const float slack = (info.maxHeight - info.minHeight) * 1e-4f;
  // For heights from 0 to 500 the slack is 0.05, so -0.04 passes and -0.1 fails.
  const float lo = info.minHeight - slack, hi = info.maxHeight + slack;
  bool outside = false;  // one pass without a branch, which the compiler vectorises
  // Comparisons with NaN are false, so the negated form catches it; testing v < lo or v > hi would
  // let it through.
  for (float v : *h) outside |= !(v >= lo && v <= hi);
  if (outside) return error = heightmap + ".f32: a height is outside the sidecar's range", false;
  if (auto* tc = gameObject()->GetComponent<eng::TerrainCollider>()) {
    if (!tc->SetHeights(size, size, res, h)) return error = "the terrain collider refused the heights", false;
  }
  // Set only after the samples and the collider were accepted, so an earlier failure leaves
  // loaded() false. A ground texture failure below returns false but keeps the heights.
  res_ = res;
  size_ = size;
  seaLevel_ = info.seaLevel;
  heights_ = std::move(h);
  const std::string& groundName = info.groundTexture;
  if (!groundName.empty()) {
    // Keeps the slash: "world/terrain" gives "world/", and a name without a folder gives an empty
    // string. The joined path is checked next, so the sidecar cannot climb out with "..".
    const std::string dir = heightmap.find('/') == std::string::npos ? "" : heightmap.substr(0, heightmap.rfind('/') + 1);
    if (!IsAssetRelativePath(dir + groundName)) return error = heightmap + ".json: groundTexture must stay below assets/", false;
    std::string texError;
    const std::string file = eng::Assets::Path(dir + groundName);
    ground_ = eng::LoadTexturePngSizeOnly(file, texError);
    if (!ground_) return error = texError, false;
    ground_->name = std::filesystem::path(file).stem().string();
    // The path is copied into the lambda because the local ends with this call, long before the
    // worker may be done.
    groundPixels_ = std::async(std::launch::async, [file, err = &groundError_] { return eng::LoadPng(file, 4, err); });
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
  if (!heights_) return transform()->position().y;
  const Vector3 o = transform()->position();
  // A point off the map reads the nearest edge; a point that is not a number reads the corner.
  if (!std::isfinite(x)) x = o.x;
  if (!std::isfinite(z)) z = o.z;
  // res_ samples span res_ - 1 cells: a size of 1000 with 501 samples gives cells of 2, so a point
  // 5 from the corner has gx 2.5, cell 2 and tx 0.5.
  const float cell = size_ / float(res_ - 1);
  const float gx = Mathf::Clamp((x - o.x) / cell, 0.0f, float(res_ - 1));
  const float gz = Mathf::Clamp((z - o.z) / cell, 0.0f, float(res_ - 1));
  // The cap keeps ix + 1 and iz + 1 inside the array. At the far edge of 501 samples gx is 500, ix
  // 499 and tx 1, which reads the last sample exactly.
  const int ix = std::min(int(gx), res_ - 2), iz = std::min(int(gz), res_ - 2);
  const float tx = gx - float(ix), tz = gz - float(iz);
  const std::vector<float>& h = *heights_;
  auto at = [&](int i, int k) { return h[size_t(k) * size_t(res_) + size_t(i)]; };
  // Blends along x on two neighbouring rows, then along z between them: a = 12, b = 16 and tz =
  // 0.25 give 13 above the object.
  const float a = at(ix, iz) + (at(ix + 1, iz) - at(ix, iz)) * tx;
  const float b = at(ix, iz + 1) + (at(ix + 1, iz + 1) - at(ix, iz + 1)) * tx;
  return o.y + a + (b - a) * tz;
}

eng::Color WorldTerrain::SurfaceColorAt(float x, float z) const {
  // The first query may wait here for the decode to finish.
  FinishGround();
  if (!ground_ || !ground_->isReadable() || !(size_ > 0)) return Color(0, 0, 0, 1);
  const Vector3 o = transform()->position();
  if (!std::isfinite(x)) x = o.x;
  if (!std::isfinite(z)) z = o.z;
  const float u = Mathf::Clamp01((x - o.x) / size_), v = Mathf::Clamp01((z - o.z) / size_);
  const int w = ground_->width(), hgt = ground_->height();
  // u reaches 1 at the far edge, where a width of 1024 would give column 1024; the cap holds it at
  // 1023.
  return ground_->GetPixel(std::min(int(u * float(w)), w - 1), std::min(int(v * float(hgt)), hgt - 1));
}

}  // namespace offroad
