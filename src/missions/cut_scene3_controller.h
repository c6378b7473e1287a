#pragma once
// Cut-scene 3: the landed UFO and its crew's voices. The landed UFO of the
// story's checkpoint stands in for the cut-scene's own while it plays.
#include <vector>

#include "missions/ufo_story.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class MissionCheckPoint;

class CutScene3Controller : public eng::Behaviour {
 public:
  eng::Ref<MissionCheckPoint> ufoCheckpoint;
  eng::Ref<eng::GameObject> ufo;
  bool checkAlien1 = false;
  bool checkAlien2 = false;
  std::vector<CutSceneTrack> tracks;  // the camera

  void OnEnable() override;
  void Update() override;
  void PLayAlienSound1();
  void PLayAlienSound2();
  void EndAnimation();
  // The story's step at the cut-scene's marked moment (the mission engine's).
  void StoryProgress();

  template <class V>
  void Visit(V& v) {
    v.field("ufoCheckpoint", ufoCheckpoint);
    v.field("tracks", tracks);
    v.method("PLayAlienSound1", &CutScene3Controller::PLayAlienSound1);
    v.method("PLayAlienSound2", &CutScene3Controller::PLayAlienSound2);
    v.method("EndAnimation", &CutScene3Controller::EndAnimation);
    v.method("StoryProgress", &CutScene3Controller::StoryProgress);
  }
};

}  // namespace offroad
