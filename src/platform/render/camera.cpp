/*
 * Maps points between world, camera, viewport and pixel space, and tests shapes against the view
 * volume. World points pass through ToCamera, are divided by the view's half size at their depth,
 * and are then scaled by the viewport rectangle; the inverse methods undo those steps in reverse.
 * GetFrustumPlanes feeds the point, sphere and box tests, and CanSee puts the cheaper mask and
 * distance checks before them.
 */
#include "platform/render/camera.h"

#include <cmath>

#include "platform/core/reflect_json.h"
#include "platform/core/world.h"

namespace eng {

Camera* Camera::main() {
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled() && c->CompareTag("MainCamera")) return c;
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : FindObjectsOfType<Camera>())
    if (c->enabled()) out.push_back(c);
  return out;
}

// At least one pixel, so aspect() and ScreenToViewportPoint never divide by zero. A 1920 wide
// screen with rect.width 0.5 gives 960.
int Camera::pixelWidth() const { return std::max(1, int(std::lround(float(Screen::width) * rect.width))); }
int Camera::pixelHeight() const { return std::max(1, int(std::lround(float(Screen::height) * rect.height))); }
float Camera::aspect() const {
  return aspectOverride_ > 0 ? aspectOverride_ : float(pixelWidth()) / float(pixelHeight());
}

Vector3 Camera::ToCamera(const Vector3& w) const {
  return glm::inverse(transform()->rotation()) * (w - transform()->position());
}
Vector3 Camera::FromCamera(const Vector3& c) const { return transform()->position() + transform()->rotation() * c; }

Vector3 Camera::WorldToViewportPoint(const Vector3& p) const {
  Vector3 c = ToCamera(p);
  float halfH, halfW;
  if (orthographic) {
    halfH = orthographicSize;
    halfW = halfH * aspect();
  } else {
    // A depth of almost zero is nudged to 1e-6 with its sign kept, to avoid dividing by zero.
    // Behind the camera halfH and halfW turn negative, which mirrors x and y, so callers must
    // check the returned z. At 90 degrees and z = 10, halfH is 10, and c.y = 5 gives 0.75.
    float z = std::abs(c.z) < 1e-6f ? (c.z < 0 ? -1e-6f : 1e-6f) : c.z;
    halfH = z * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    halfW = halfH * aspect();
  }
  return {0.5f + 0.5f * c.x / halfW, 0.5f + 0.5f * c.y / halfH, c.z};
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& v) const {
  float halfH = orthographic ? orthographicSize : v.z * std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  float halfW = halfH * aspect();
  return FromCamera({(v.x - 0.5f) * 2 * halfW, (v.y - 0.5f) * 2 * halfH, v.z});
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& v) const {
  return {rect.x * float(Screen::width) + v.x * float(pixelWidth()), rect.y * float(Screen::height) + v.y * float(pixelHeight()),
          v.z};
}
Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
  return {(s.x - rect.x * float(Screen::width)) / float(pixelWidth()),
          (s.y - rect.y * float(Screen::height)) / float(pixelHeight()), s.z};
}
Vector3 Camera::WorldToScreenPoint(const Vector3& p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }
Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

std::array<FrustumPlane, 6> Camera::GetFrustumPlanes() const {
  std::array<FrustumPlane, 6> cam;
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    cam[0] = {{1, 0, 0}, w};
    cam[1] = {{-1, 0, 0}, w};
    cam[2] = {{0, 1, 0}, h};
    cam[3] = {{0, -1, 0}, h};
  } else {
    float ty = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad), tx = ty * aspect();
    cam[0] = {glm::normalize(Vector3(1, 0, tx)), 0};
    cam[1] = {glm::normalize(Vector3(-1, 0, tx)), 0};
    cam[2] = {glm::normalize(Vector3(0, 1, ty)), 0};
    cam[3] = {glm::normalize(Vector3(0, -1, ty)), 0};
  }
  cam[4] = {{0, 0, 1}, -nearClipPlane};
  cam[5] = {{0, 0, -1}, farClipPlane};
  const Quaternion r = transform()->rotation();
  const Vector3 pos = transform()->position();
  // The planes were built in camera space. Since n . (p - pos) + d = n . p + (d - n . pos), the
  // offset needs the normal already rotated to world space, so the rotation comes first.
  for (auto& p : cam) {
    p.normal = r * p.normal;
    p.distance -= glm::dot(p.normal, pos);
  }
  return cam;
}

bool Camera::TestPlanesAABB(const std::array<FrustumPlane, 6>& planes, const Bounds& b) {
  // A box that straddles no single plane yet misses the volume near an edge still passes, so true
  // means "maybe visible" and false is certain.
  for (auto& p : planes) {
    // The corner furthest along the normal: if even it is outside, all are.
    Vector3 corner = b.center + Vector3(p.normal.x >= 0 ? b.extents.x : -b.extents.x,
                                        p.normal.y >= 0 ? b.extents.y : -b.extents.y,
                                        p.normal.z >= 0 ? b.extents.z : -b.extents.z);
    if (p.GetDistanceToPoint(corner) < 0) return false;
  }
  return true;
}

bool Camera::IsPointInFrustum(const Vector3& pt) const { return IsSphereInFrustum(pt, 0); }

bool Camera::IsSphereInFrustum(const Vector3& c, float radius) const {
  for (auto& p : GetFrustumPlanes())
    if (p.GetDistanceToPoint(c) < -radius) return false;
  return true;
}

bool Camera::IsBoxInFrustum(const Bounds& b) const { return TestPlanesAABB(GetFrustumPlanes(), b); }

bool Camera::CanSee(const Bounds& b, int layer) const {
  if (!cullingMask.Contains(layer)) return false;
  float limit = layerCullDistances[size_t(layer)] > 0 ? layerCullDistances[size_t(layer)] : farClipPlane;
  float d = layerCullSpherical ? Vec3::Distance(b.center, transform()->position()) : ToCamera(b.center).z;
  // Subtracting the half diagonal gives the nearest depth the box could have: centre at 104 and
  // extents (3, 4, 0) give 99, kept under a limit of 100. A layer limit beyond the far plane gains
  // nothing, as the frustum test still applies.
  if (d - glm::length(b.extents) > limit) return false;
  return IsBoxInFrustum(b);
}

ENG_REGISTER_COMPONENT(Camera);

}  // namespace eng
