#pragma once
// Lies behind the gate on show: driving into it means the car turned back.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class CheckPointManager;

class WrongWayTrigger : public eng::Behaviour {
 public:
  eng::Ref<CheckPointManager> checkPointManager;
  void Start() override;
  void OnTriggerEnter(eng::Collider* other) override;
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
