#pragma once
// Colours the engine sound by engine speed and throttle: a loaded engine
// high in its revs gets more bass, drive and level, a coasting one less;
// a quick rise in revs brightens the top.
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class EngineSoundPlayer;
class VehicleController;

class audiomixerchange : public eng::Behaviour {
 public:
  // Revs below this leave the sound as it is.
  static constexpr float kQuietRpm = 2000;

  std::shared_ptr<eng::AudioMixerGroup> mixer;
  eng::Ref<EngineSoundPlayer> res;
  eng::Ref<VehicleController> car;  // its throttle; the player holds only a pressed flag
  float load = 0, maxValue = 0, lastRpm = 0, accelerationValue = 0;

  void Start() override;
  void Update() override;
  // One frame's step from the engine's rpm, its limit and the throttle (0..1).
  void Step(float rpm, float maxRpm, float throttle, float dt);

  template <class V>
  void Visit(V& v) {
    v.field("mixer", mixer);
  }
};

}  // namespace offroad
