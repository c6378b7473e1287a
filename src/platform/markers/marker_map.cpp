/*
 * Converts world metres to picture uv and panel units by plain scaling about a centre, and pushes
 * off-screen points onto the border of a shrunken screen rectangle.
 */
#include "platform/markers/marker_map.h"

#include <cmath>

namespace eng {

Rect MarkerMapView::UvRect(const Vector2& centre, float zoom, const Vector2& panelSize) const {
  const float mpu = MetresPerUnit(zoom);
  const float w = panelSize.x * mpu / worldSize, h = panelSize.y * mpu / worldSize;
  const float u = (centre.x - worldMin.x) / worldSize, v = (centre.y - worldMin.y) / worldSize;
  // With the default fields, zoom 1, centre (0, 0) and a 512 by 512 panel, this gives {0.375,
  // 0.375, 0.25, 0.25}.
  return {u - w / 2, v - h / 2, w, h};
}

Vector2 MarkerMapView::ToPanel(const Vector2& world, const Vector2& centre, float zoom) const {
  const float mpu = MetresPerUnit(zoom);
  return {(world.x - centre.x) / mpu, (world.y - centre.y) / mpu};
}

IndicatorPlacement PlaceIndicator(const Vector3& sp, const Rect& screen, float margin) {
  IndicatorPlacement out;
  const Rect inner(screen.x + margin, screen.y + margin, Mathf::Max(0.0f, screen.width - 2 * margin),
                   Mathf::Max(0.0f, screen.height - 2 * margin));
  const Vector2 c = inner.center();
  Vector2 d(sp.x - c.x, sp.y - c.y);
  // Behind the camera the projection mirrors; point the other way.
  if (sp.z < 0) d = Vector2(-d.x, -d.y);
  if (sp.z > 0 && inner.Contains({sp.x, sp.y})) {
    out.position = {sp.x, sp.y};
    out.onScreen = true;
    return out;
  }
  // No direction at all would make both scales infinite, so one is picked.
  if (d.x == 0 && d.y == 0) d = Vector2(0, -1);
  const float hx = inner.width / 2, hy = inner.height / 2;
  const float sx = d.x != 0 ? hx / std::fabs(d.x) : Mathf::Infinity;
  const float sy = d.y != 0 ? hy / std::fabs(d.y) : Mathf::Infinity;
  // The smaller scale meets the nearer edge first: with half sizes 350 and 250, d = (1000, 500)
  // gives 0.35 and 0.5, so the offset is (350, 175).
  const float s = Mathf::Min(sx, sy);
  out.position = {c.x + d.x * s, c.y + d.y * s};
  return out;
}

}  // namespace eng
