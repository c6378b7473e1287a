#pragma once
// The HUD marker map: a top-down picture of a square world area, shown in a
// panel centred on a point at a zoom, with icons at their world points and
// on-screen indicators that point at markers off the screen. Plain maths; the
// game's map components place their objects with it.
#include "platform/math/mathf.h"
#include "platform/render/screen.h"

namespace eng {

struct MarkerMapView {
  Vector2 worldMin{-1024, -1024};  // x, z of the picture's south-west corner
  float worldSize = 2048;          // metres the picture spans each way
  // Metres per panel unit at zoom 1; a smaller zoom shows more world.
  float metresPerUnit = 1;
  static constexpr float kMinZoom = 0.01f;

  float MetresPerUnit(float zoom) const { return metresPerUnit / Mathf::Max(zoom, kMinZoom); }
  // The part of the picture (uv, v up = north) a panel of `panelSize` units
  // shows around `centre` (x, z).
  Rect UvRect(const Vector2& centre, float zoom, const Vector2& panelSize) const;
  // A world point (x, z) in panel units from the panel's centre (y = north).
  Vector2 ToPanel(const Vector2& world, const Vector2& centre, float zoom) const;
};

// Where an on-screen indicator for a world point goes: on the point while it
// is in front of the camera and inside `screen` shrunk by `margin`, else on
// the margin's edge in the point's direction.
struct IndicatorPlacement {
  Vector2 position{0, 0};
  bool onScreen = false;
};
IndicatorPlacement PlaceIndicator(const Vector3& screenPoint, const Rect& screen, float margin);

}  // namespace eng
