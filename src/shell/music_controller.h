#pragma once
// Background music: a regular track chosen at random (the first one during
// the tutorial), another when it ends, never the same twice in a row, and the
// pursuit track for the chase.
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioSource;
}

namespace offroad {

class MusicController : public eng::Behaviour {
 public:
  static inline eng::Ref<MusicController> obj;
  // Entries 0 to 3: the regular tracks below "Music/"; entry 4 the pursuit.
  std::vector<std::string> musicAudioClipsNames;
  eng::Ref<eng::AudioSource> musicAudioSource;
  bool playbackStarted = false;
  int currentClip = 0;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void PursuitClip();

  template <class V>
  void Visit(V& v) {
    v.field("musicAudioClipsNames", musicAudioClipsNames);
    v.field("musicAudioSource", musicAudioSource);
    v.method("PursuitClip", &MusicController::PursuitClip);
  }

 private:
  void PlayTrack(size_t index);
};

}  // namespace offroad
