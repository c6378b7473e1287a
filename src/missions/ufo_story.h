#pragma once
// What the UFO story's cut-scenes and chase share: the minimap and driving
// controls they hide and give back, the engine-idle level they duck, volume
// fades, and the timed moves of a cut-scene (its camera and props along key
// poses).
#include <vector>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class AudioSource;
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

// One timed move of a cut-scene: `target` goes from key to key (position
// and rotation, linear), the whole way taking `seconds`.
struct CutSceneTrack {
  eng::Ref<eng::Transform> target;
  std::vector<eng::Ref<eng::Transform>> keys;
  float seconds = 1;
  template <class V>
  void Visit(V& v) {
    v.field("target", target);
    v.field("keys", keys);
    v.field("seconds", seconds);
  }
};

namespace ufo_story {

// Shows the corner minimap unless the player switched it off.
void RestoreMinimap();
// Hides the corner minimap when it is on.
void HideMinimap();
// The engine-idle mixer level eased to `db` over `seconds` (in-flash).
void TweenIdle2(float db, float seconds);
// A source's volume eased to `to` (linear); `done` afterwards.
eng::RoutineHandle FadeVolume(eng::AudioSource* s, float to, float seconds, std::function<void()> done = {});
// The top bar, the driving controls, and the two buttons beside them shown when hidden (or hidden when shown).
void ShowTopBar(bool shown);
void ShowDrivingButtons(bool shown);
// Starts every track; the routines stop with `owner`.
void PlayTracks(eng::Behaviour* owner, const std::vector<CutSceneTrack>& tracks);

}  // namespace ufo_story
}  // namespace offroad
