#pragma once
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class Behaviour;
class Collider;
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

// The prompt's button: usable only while no mission runs.
class EnterShopButton : public eng::Behaviour {
 public:
  void OnEnable() override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
