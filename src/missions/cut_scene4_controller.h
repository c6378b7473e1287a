#pragma once
// Cut-scene 4: the story's last step, always at night. By day the clock is
// run on to the evening before the scene starts.
#include <vector>

#include "missions/ufo_story.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Animator;
class AudioSource;
}  // namespace eng

namespace offroad {

class CutScene4Controller : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> cutScene4Animator;
  eng::RoutineHandle gameTimeTween;
  eng::Ref<eng::AudioSource> ufoSound1;
  eng::Ref<eng::AudioSource> ufoSound2;
  std::vector<CutSceneTrack> tracks;  // started with the intro

  static constexpr float kNightFrom = 650, kNightUntil = 300;  // seconds of the day
  static constexpr float kEvening = 750, kRunOnSeconds = 4;

  void OnEnable() override;
  void DisableAnimation();

  template <class V>
  void Visit(V& v) {
    v.field("cutScene4Animator", cutScene4Animator);
    v.field("ufoSound1", ufoSound1);
    v.field("ufoSound2", ufoSound2);
    v.field("tracks", tracks);
    v.method("DisableAnimation", &CutScene4Controller::DisableAnimation);
  }

 private:
  void Intro();
};

}  // namespace offroad
