#pragma once
// A race gate: entered by the car, it hands the race on to the next gate.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioSource;
class GameObject;
}  // namespace eng

namespace offroad {

class CheckPointManager;

class CheckPoint : public eng::Behaviour {
 public:
  eng::Ref<CheckPointManager> checkPointManager;
  eng::Ref<eng::AudioSource> checkPointSFX;
  eng::Ref<eng::GameObject> triggerToEnable;  // the wrong-way trigger armed while this gate waits

  void Start() override;
  void OnEnable() override;
  void OnTriggerEnter(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("triggerToEnable", triggerToEnable);
  }
};

}  // namespace offroad
