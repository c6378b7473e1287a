#pragma once
// The finish: stops the clock and, inside the gold time, opens the result.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioSource;
}

namespace offroad {

class CheckPointManager;

class FinishLine : public eng::Behaviour {
 public:
  eng::Ref<CheckPointManager> checkPointManager;
  eng::Ref<eng::AudioSource> finishSFX;

  void Awake() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void Finish();

  template <class V>
  void Visit(V& v) {
    v.field("finishSFX", finishSFX);
  }

 private:
  bool crossed_ = false;
};

}  // namespace offroad
