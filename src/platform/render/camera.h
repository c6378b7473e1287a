#pragma once
// Cameras as a model: projection, screen/world conversions, frustum tests and
// per-layer cull distances. The windowed front-end draws what they see.
#include <array>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"
#include "platform/render/mesh.h"
#include "platform/render/screen.h"

namespace eng {

// n . p + d >= 0 inside.
struct FrustumPlane {
  Vector3 normal{0, 0, 1};
  float distance = 0;
  float GetDistanceToPoint(const Vector3& p) const { return glm::dot(normal, p) + distance; }
};

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view height
  LayerMask cullingMask = LayerMask(-1);
  // 0 for a layer means the far plane.
  std::array<float, 32> layerCullDistances{};
  bool layerCullSpherical = false;
  float depth = 0;
  Rect rect{0, 0, 1, 1};  // viewport rectangle, 0..1
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 0};

  // The first enabled camera tagged "MainCamera" on an active object.
  static Camera* main();
  static std::vector<Camera*> allCameras();

  int pixelWidth() const;
  int pixelHeight() const;
  // From the pixel size, unless set.
  float aspect() const;
  void SetAspect(float a) { aspectOverride_ = a; }
  void ResetAspect() { aspectOverride_ = 0; }

  // Screen points are pixels from the bottom left with z the depth in world
  // units in front of the camera; viewport points are 0..1.
  Vector3 WorldToScreenPoint(const Vector3& p) const;
  Vector3 WorldToViewportPoint(const Vector3& p) const;
  Vector3 ScreenToWorldPoint(const Vector3& s) const;
  Vector3 ViewportToWorldPoint(const Vector3& v) const;
  Vector3 ScreenToViewportPoint(const Vector3& s) const;
  Vector3 ViewportToScreenPoint(const Vector3& v) const;

  // Left, right, bottom, top, near, far; normals point inwards, world space.
  std::array<FrustumPlane, 6> GetFrustumPlanes() const;
  static bool TestPlanesAABB(const std::array<FrustumPlane, 6>& planes, const Bounds& b);
  bool IsPointInFrustum(const Vector3& p) const;
  bool IsSphereInFrustum(const Vector3& center, float radius) const;
  bool IsBoxInFrustum(const Bounds& b) const;
  // Culling mask, per-layer distance and frustum together.
  bool CanSee(const Bounds& b, int layer) const;

  template <class V>
  void Visit(V& v) {
    v.field("fieldOfView", fieldOfView);
    v.field("nearClipPlane", nearClipPlane);
    v.field("farClipPlane", farClipPlane);
    v.field("orthographic", orthographic);
    v.field("orthographicSize", orthographicSize);
    v.field("cullingMask", cullingMask);
    v.field("layerCullDistances", layerCullDistances);
    v.field("layerCullSpherical", layerCullSpherical);
    v.field("depth", depth);
    v.field("clearFlags", clearFlags);
    v.field("backgroundColor", backgroundColor);
  }

 private:
  Vector3 ToCamera(const Vector3& world) const;
  Vector3 FromCamera(const Vector3& local) const;
  float aspectOverride_ = 0;
};

}  // namespace eng

ENG_ENUM_NAMES(eng::CameraClearFlags, "Skybox", "SolidColor", "Depth", "Nothing");
