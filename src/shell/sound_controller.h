#pragma once
// Interface and event sounds, and the mixers whose exposed levels scene
// changes mute and restore. The sounds the shell plays so far; the rest of
// the sound set arrives with the settings and audio layer.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class AudioSource;
class AudioClip;
class AudioMixer;
}  // namespace eng

namespace offroad {

class SoundController : public eng::Behaviour {
 public:
  static inline eng::Ref<SoundController> obj;

  eng::Ref<eng::AudioSource> missionCompleted;
  eng::Ref<eng::AudioSource> levelUp;
  eng::Ref<eng::AudioSource> carServiceDoor;
  eng::Ref<eng::AudioSource> popUpSound;
  eng::Ref<eng::AudioSource> refuelSound;
  std::shared_ptr<eng::AudioClip> garageDoorOpen;
  std::shared_ptr<eng::AudioClip> garageDoorClose;
  std::shared_ptr<eng::AudioMixer> birdsMixer;      // "MasterVolume"
  std::shared_ptr<eng::AudioMixer> carEngineIdle2;  // "Idle2Volume"
  std::shared_ptr<eng::AudioMixer> surfaceNoise;    // "surfacevolume"
  std::shared_ptr<eng::AudioMixer> uISfx;           // "attenuation"
  std::vector<eng::Ref<eng::AudioSource>> regionSources;  // regional ambience
  std::vector<eng::Ref<eng::AudioSource>> nightCrickets;  // louder as night falls

  void Awake() override;

  void PlayMissionCompleted();  // after 0.75 s and one more frame
  void PlayLevelUp();           // after 0.75 s
  void PlayCarServiceDoorOpen();
  void PlayCarServiceDoorClose();
  void PlayPopUp();
  void PlayRefuelSound();  // once; a second call while it plays does nothing
  void StopRefuelSound();

  template <class V>
  void Visit(V& v) {
    v.field("missionCompleted", missionCompleted);
    v.field("levelUp", levelUp);
    v.field("carServiceDoor", carServiceDoor);
    v.field("popUpSound", popUpSound);
    v.field("refuelSound", refuelSound);
    v.field("garageDoorOpen", garageDoorOpen);
    v.field("garageDoorClose", garageDoorClose);
    v.field("birdsMixer", birdsMixer);
    v.field("carEngineIdle2", carEngineIdle2);
    v.field("surfaceNoise", surfaceNoise);
    v.field("uISfx", uISfx);
    v.field("regionSources", regionSources);
    v.field("nightCrickets", nightCrickets);
    v.method("PlayMissionCompleted", &SoundController::PlayMissionCompleted);
    v.method("PlayLevelUp", &SoundController::PlayLevelUp);
    v.method("PlayCarServiceDoorOpen", &SoundController::PlayCarServiceDoorOpen);
    v.method("PlayCarServiceDoorClose", &SoundController::PlayCarServiceDoorClose);
    v.method("PlayPopUp", &SoundController::PlayPopUp);
  }
};

}  // namespace offroad
