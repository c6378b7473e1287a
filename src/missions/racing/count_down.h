#pragma once
// The start countdown: 3, 2, 1 with the car held on its handbrake, then "GO"
// for two seconds while the clock starts.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "player_car/race_hooks.h"

namespace eng {
class AudioSource;
class Text;
}  // namespace eng

namespace offroad {

class CountDown : public eng::Behaviour, public RaceCountDown {
 public:
  static inline bool countDownState = true;  // armed: the next level start counts down

  eng::Ref<eng::Text> countDownText;
  eng::Ref<eng::AudioSource> countDownSFX;
  float countdownValue = 3.99f;
  bool startTimer = false;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("countDownText", countDownText);
    v.field("countDownSFX", countDownSFX);
    v.field("countdownValue", countdownValue);
  }
};

}  // namespace offroad
