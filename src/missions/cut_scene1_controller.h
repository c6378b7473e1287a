#pragma once
// Cut-scene 1: the UFO sighting. Its animation ends by handing over to the
// chase.
#include <string>
#include <vector>

#include "missions/ufo_story.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
}

namespace offroad {

class CutScene1Controller : public eng::Behaviour {
 public:
  std::string pursuitClipName;
  eng::Ref<eng::GameObject> ufoController;  // the chase, inactive until this ends
  std::vector<CutSceneTrack> tracks;        // the camera and the UFO

  void OnEnable() override;
  void AnimationEnded();

  template <class V>
  void Visit(V& v) {
    v.field("pursuitClipName", pursuitClipName);
    v.field("ufoController", ufoController);
    v.field("tracks", tracks);
    v.method("AnimationEnded", &CutScene1Controller::AnimationEnded);
  }
};

}  // namespace offroad
