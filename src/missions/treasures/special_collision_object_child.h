#pragma once
// On each part of a special prop: hands its trigger and collision contacts to
// the prop it belongs to.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class SpecialCollisionObject;

class SpecialCollisionObjectChild : public eng::Behaviour {
 public:
  eng::Ref<SpecialCollisionObject> specialCollisionObject;
  void Awake() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnCollisionEnter(const eng::Collision& collision) override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
