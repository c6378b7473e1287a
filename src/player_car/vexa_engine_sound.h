#pragma once
// The bridge from the car to its engine-sound player: the simulation's own
// idle sound is silenced, the player fades in when its set starts and is fed
// every frame with the engine's rpm, the speed, the throttle, gear shifts and
// reverse.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioClip;
class Camera;
class GameObject;
}  // namespace eng

namespace offroad {

class EngineSoundPlayer;
class VehicleController;

class Vexa_EngineSound : public eng::Behaviour {
 public:
  eng::Ref<EngineSoundPlayer> res;
  eng::Ref<VehicleController> car;
  eng::Ref<eng::GameObject> originalAudioSource;
  float originalMasterVolume = 1;
  std::shared_ptr<eng::AudioClip> noneClip;  // given to the simulation's idle sound
  eng::Ref<eng::GameObject> cam;
  eng::Ref<eng::Camera> cameraComponent;
  bool wasStarted = false;

  void OnEnable() override;
  void Start() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("noneClip", noneClip);
  }

 private:
  bool fading_ = false;
};

}  // namespace offroad
