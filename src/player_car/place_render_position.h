#pragma once
#include <memory>

#include "platform/core/component.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class GameObject;
class Material;
class Collider;
}  // namespace eng

namespace offroad {

// The ghost car of a placement.
class PlaceRenderPosition : public eng::Behaviour {
 public:
  static constexpr float kHalfWidth = 9;  // x, around the start
  static constexpr float kHalfDepth = 6;  // z
  static constexpr float kPixelsPerMetre = 30;

  Vector3 instatiatePosition{0, 0, 0};
  eng::LayerMask mask;
  std::shared_ptr<eng::Material> placeRenderMaterial;
  eng::Color defaultColor{0.3f, 0.8f, 1.0f, 0.4f};
  eng::Color outOfGameZoneColor{1.0f, 0.2f, 0.2f, 0.4f};
  eng::Ref<eng::GameObject> car;
  bool inTrigger = false;

  void Start() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerStay(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
  // Moves the ghost by a finger's movement in pixels, then sets it on the ground.
  void MoveBy(const Vector2& pixels);

  template <class V>
  void Visit(V& v) {
    v.field("placeRenderMaterial", placeRenderMaterial);
    v.field("defaultColor", defaultColor);
    v.field("outOfGameZoneColor", outOfGameZoneColor);
  }

 private:
  void SetAllowed(bool allowed);
  void ClampAndGround(bool checkBorder);
};

}  // namespace offroad
