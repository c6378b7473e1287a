// Kept apart from the physics headers: the render and physics models each
// declare their own Bounds.
#include "platform/core/gameobject.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "vehicle/ground_detection.h"

namespace offroad {

Color MainTextureTexel(eng::GameObject* go, const Vector2& uv) {
  const Color black(0, 0, 0, 1);
  if (!go) return black;
  auto* r = go->GetComponent<eng::Renderer>();
  if (!r) return black;
  std::shared_ptr<eng::Material> m = r->sharedMaterial();
  if (!m) return black;
  std::shared_ptr<eng::Texture2D> tex = m->mainTexture();
  if (!tex || !tex->isReadable()) return black;
  int i = GroundDetection::TexelIndex(uv.x, uv.y, tex->width(), tex->height());
  if (i < 0 || size_t(i) >= size_t(tex->width()) * size_t(tex->height())) return black;
  return tex->GetPixelAt(size_t(i));
}

}  // namespace offroad
