/*
 * Keeps the list of enabled markers: enabling appends a marker, disabling removes it, and
 * Enabled() copies the live ones out as plain pointers.
 */
#include "world/map_marker.h"

#include <algorithm>

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"

namespace offroad {

ENG_REGISTER_COMPONENT(MapMarker);

namespace {
std::vector<eng::Ref<MapMarker>>& Registry() {
  static std::vector<eng::Ref<MapMarker>> markers;
  return markers;
}
}  // namespace
ENG_STATIC_RESET([] { Registry().clear(); });

void MapMarker::OnEnable() { Registry().push_back(this); }

void MapMarker::OnDisable() {
  auto& r = Registry();
  // Empty references go out together with this marker, so dead entries do not pile up.
  r.erase(std::remove_if(r.begin(), r.end(), [this](const eng::Ref<MapMarker>& m) { return !m || m.get() == this; }),
          r.end());
}

std::vector<MapMarker*> MapMarker::Enabled() {
  std::vector<MapMarker*> out;
  for (const auto& m : Registry())
    if (m) out.push_back(m.get());
  return out;
}

}  // namespace offroad
