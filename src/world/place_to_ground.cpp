/*
 * Casts rays straight down from the four lower corners of the combined renderer bounds and gives
 * the object the height of the lowest hit. Without renderers, a terrain collider or a hit, the
 * object does not move.
 */
#include "world/place_to_ground.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"

namespace offroad {

ENG_REGISTER_COMPONENT(PlaceToGround);

void PlaceToGround::PlaceToGroundByRay() {
  auto renderers = gameObject()->GetComponentsInChildren<eng::Renderer>(true);
  if (renderers.empty()) return;
  eng::Bounds b = renderers.front()->bounds();
  for (auto* r : renderers) b.Encapsulate(r->bounds());
  eng::TerrainCollider* terrain = eng::FindObjectOfType<eng::TerrainCollider>();
  if (!terrain) return;
  terrain->SetEnabled(true);
  // Raycast takes a bit per layer, so layer 8 becomes 1 << 8 = 256.
  const int mask = 1 << terrain->gameObject()->layer();
  const eng::Vector3 mn = b.min(), mx = b.max();
  const eng::Vector3 corners[] = {{mn.x, mn.y, mn.z}, {mx.x, mn.y, mn.z}, {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}};
  bool any = false;
  float lowest = 0;
  for (const auto& c : corners) {
    eng::RaycastHit hit;
    // The ray covers 500 above to 500 below the corner, so a sunken object still finds the ground.
    if (eng::Physics::Raycast(c + eng::Vector3(0, 500, 0), {0, -1, 0}, hit, 1000, mask)) {
      lowest = any ? std::min(lowest, hit.point.y) : hit.point.y;
      any = true;
    }
  }
  if (!any) return;
  eng::Vector3 p = transform()->position();
  p.y = lowest;
  transform()->SetPosition(p);
}

}  // namespace offroad
