/*
 * Supplies the map's drawing code with its view and centre. View() joins the configured scale with
 * the terrain's extent, and CentreXZ() falls back to the world origin when no centre is set.
 */
#include "world/map_marker_system.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/transform.h"
#include "world/world_terrain.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MapMarkerSystem);
ENG_STATIC_RESET([] { MapMarkerSystem::obj = nullptr; });

void MapMarkerSystem::Awake() { obj = this; }

void MapMarkerSystem::OnDestroy() {
  if (obj.get() == this) obj = nullptr;
}

eng::MarkerMapView MapMarkerSystem::View() const {
  eng::MarkerMapView v;
  // A scale of zero or less is replaced by 1.
  v.metresPerUnit = metresPerUnit > 0 ? metresPerUnit : 1;
  // Until the terrain has loaded, the view keeps its default extent.
  if (WorldTerrain* t = WorldTerrain::obj.get(); t && t->loaded()) {
    v.worldMin = t->minCorner();
    v.worldSize = t->size();
  }
  return v;
}

eng::Vector2 MapMarkerSystem::CentreXZ() const {
  if (eng::Transform* c = centre.get()) return {c->position().x, c->position().z};
  return {0, 0};
}

}  // namespace offroad
