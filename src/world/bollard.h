#pragma once
// A bollard that falls over when the car hits it.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Rigidbody;
}

namespace offroad {

class Bollard : public eng::Behaviour {
 public:
  eng::Ref<eng::Rigidbody> bollardRigidbody;
  void Awake() override;
  void OnCollisionEnter(const eng::Collision& c) override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
