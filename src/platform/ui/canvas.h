#pragma once
// UI layout model: rectangles anchored in their parent, canvases with their
// scale, and canvas groups that fade and lock whole panels.
#include <array>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"
#include "platform/math/mathf.h"
#include "platform/render/screen.h"

namespace eng {

class Camera;
class GameObject;

// A UI rectangle: anchors are fractions of the parent rectangle, sizeDelta
// what the rectangle adds to the anchors' span, anchoredPosition the pivot's
// offset from the anchor point. Units are canvas units (pixels / scale).
class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};
  Vector2 sizeDelta{100, 100};
  Vector2 pivot{0.5f, 0.5f};

  Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
  void SetOffsetMin(const Vector2& v);
  void SetOffsetMax(const Vector2& v);
  enum class Axis { Horizontal, Vertical };
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // In local units around the pivot, as the engines report it.
  Rect rect() const;
  // On the screen in pixels (overlay canvases), before rotation; scale is
  // not applied.
  Rect screenRect() const;
  // Where a point of the unrotated rectangles lands once this rectangle's
  // and its parents' turns about their pivots (z, degrees, anticlockwise)
  // are applied, as the renderer draws it; and back.
  Vector2 ToDrawn(const Vector2& unrotated) const;
  Vector2 FromDrawn(const Vector2& screen) const;
  // Whether a screen point lies on the rectangle as drawn (rotation included).
  bool ContainsScreenPoint(const Vector2& screen) const;
  // Bottom left, top left, top right, bottom right, in screen pixels, as drawn.
  std::array<Vector3, 4> GetWorldCorners() const;

  template <class V>
  void Visit(V& v) {
    v.field("anchorMin", anchorMin);
    v.field("anchorMax", anchorMax);
    v.field("anchoredPosition", anchoredPosition);
    v.field("sizeDelta", sizeDelta);
    v.field("pivot", pivot);
  }

 private:
  Vector2 ParentSize() const;
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  Ref<Camera> worldCamera;

  // From a CanvasScaler on the same object, else 1.
  float scaleFactor() const;
  bool isRootCanvas() const;

  template <class V>
  void Visit(V& v) {
    v.field("renderMode", renderMode);
    v.field("sortingOrder", sortingOrder);
    v.field("worldCamera", worldCamera);
  }
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };

class CanvasScaler : public Behaviour {
 public:
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  Vector2 referenceResolution{800, 600};
  // 0 follows the width, 1 the height, between them a log blend.
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // for ConstantPixelSize
  float referencePixelsPerUnit = 100;

  float ComputeScaleFactor() const;

  template <class V>
  void Visit(V& v) {
    v.field("uiScaleMode", uiScaleMode);
    v.field("referenceResolution", referenceResolution);
    v.field("matchWidthOrHeight", matchWidthOrHeight);
    v.field("scaleFactor", scaleFactor);
    v.field("referencePixelsPerUnit", referencePixelsPerUnit);
  }
};

class CanvasGroup : public Behaviour {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  template <class V>
  void Visit(V& v) {
    v.field("alpha", alpha);
    v.field("interactable", interactable);
    v.field("blocksRaycasts", blocksRaycasts);
    v.field("ignoreParentGroups", ignoreParentGroups);
  }
};

}  // namespace eng

ENG_ENUM_NAMES(eng::RenderMode, "ScreenSpaceOverlay", "ScreenSpaceCamera", "WorldSpace");
ENG_ENUM_NAMES(eng::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize", "ConstantPhysicalSize");
