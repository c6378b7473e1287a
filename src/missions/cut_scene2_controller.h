#pragma once
// Cut-scene 2: the UFO crashes. Its animation marks the explosion, the dust,
// the fading UFO sound and its end, which moves the story on.
#include <vector>

#include "missions/ufo_story.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioSource;
class ParticleSystem;
}  // namespace eng

namespace offroad {

class CutScene2Controller : public eng::Behaviour {
 public:
  eng::Ref<eng::AudioSource> explosion;
  eng::Ref<eng::ParticleSystem> smokeParticle;
  eng::Ref<eng::ParticleSystem> dustParticle;
  std::vector<CutSceneTrack> tracks;  // the camera and the falling UFO

  void OnEnable() override;
  void PlayExplosionSound();
  void ReduceUFOSound();
  void PlayDustParticle();
  void EndCutScene();

  template <class V>
  void Visit(V& v) {
    v.field("explosion", explosion);
    v.field("smokeParticle", smokeParticle);
    v.field("dustParticle", dustParticle);
    v.field("tracks", tracks);
    v.method("PlayExplosionSound", &CutScene2Controller::PlayExplosionSound);
    v.method("ReduceUFOSound", &CutScene2Controller::ReduceUFOSound);
    v.method("PlayDustParticle", &CutScene2Controller::PlayDustParticle);
    v.method("EndCutScene", &CutScene2Controller::EndCutScene);
  }
};

}  // namespace offroad
