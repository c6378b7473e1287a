/*
 * Declares the sound hub that other code reaches through obj, guarding against it being empty.
 * Sources, clips and mixers are scene data bound through Visit, which also publishes the play and
 * stop methods by name. The methods drive the one-shot, door, cutscene and creature sources. The
 * crickets, mixers, collision source and regional ambience are only held here as public fields,
 * and no method of this class changes them.
 */
#pragma once
// Interface and event sounds: one audio source each, played or stopped by
// name from wherever the event happens; the night crickets and the regional
// ambience; and the mixers whose exposed levels scene changes mute and
// restore.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
// Forward declarations are enough here because the header only names these types inside Ref and
// shared_ptr; the source file that calls them includes the audio header.
class AudioSource;
class AudioClip;
class AudioMixer;
}  // namespace eng

namespace offroad {

class SoundController : public eng::Behaviour {
 public:
  // Empty until Awake runs and again after a static reset, so test it before use, as the level-up
  // code does.
  static inline eng::Ref<SoundController> obj;

  // Any of these may be left unassigned; playing or stopping it then does nothing.
  eng::Ref<eng::AudioSource> carPurchase, spraySound, pointsPurchasedSound, buttonClick, missionCompleted, levelUp,
      garageDoor, carServiceDoor, refuelSound, popUpSound, lowFuel, noFuel, typingSound, acceptTask;
  std::vector<eng::Ref<eng::AudioSource>> nightCrickets;  // louder as night falls
  eng::Ref<eng::AudioSource> cutScene1music, ufo1, ufo2, alien1, alien2, alien3, alien4;
  // The car service door uses this same pair, so replacing a clip changes the sound of both doors.
  std::shared_ptr<eng::AudioClip> garageDoorOpen, garageDoorClose;  // both door sources
  std::shared_ptr<eng::AudioMixer> birdsMixer;      // "MasterVolume"
  std::shared_ptr<eng::AudioMixer> carEngineIdle2;  // "Idle2Volume"
  std::shared_ptr<eng::AudioMixer> surfaceNoise;    // "surfacevolume"
  std::shared_ptr<eng::AudioMixer> uISfx;           // "attenuation"
  // Bound from the scene like the others, but with no play method of its own here.
  eng::Ref<eng::AudioSource> collision1;
  std::vector<eng::Ref<eng::AudioSource>> regionSources;  // regional ambience

  void Awake() override;

  void PlayCarPurchase();
  void PlayAcceptTask();
  void PlaySpraySound();
  void PlayPointsPurchased();
  void PlayButtonClick();
  // The wait runs in a routine, so the caller continues immediately. Each call starts its own
  // routine, and there is no matching stop method to cancel one.
  void PlayMissionCompleted();  // after 0.75 s and one more frame
  void PlayLevelUp();           // after 0.75 s
  // Shares a source with the closing sound, so the two replace each other's clip and are not meant
  // to overlap. The car service door has its own source and can sound independently.
  void PlayGarageDoorOpen();
  void PlayGarageDoorClose();
  void PlayCarServiceDoorOpen();
  void PlayCarServiceDoorClose();
  void PlayRefuelSound();  // once; a second call while it plays does nothing
  // Does nothing unless the sound is playing, so it can be called repeatedly.
  void StopRefuelSound();
  void PlayPopUp();
  void PlayLowFuel();
  // Ended through StopNoFuel, which also deals with the move-car button, rather than by stopping
  // the source directly.
  void PlayNoFuel();
  // Stops the no-fuel sound and gives the move-car button back where the car
  // stands outside every venue.
  void StopNoFuel();
  void PlayTypingSound();
  void StopTypingSound();
  void PlayCutScene1Music();
  void StopCutScene1Music();
  // Starts two sources together; StopUFOSound stops both.
  void PlayUFOSound();
  void StopUFOSound();
  void PlayAlien1();
  void PlayAlien2();
  void PlayAlien3();
  void PlayAlien4();

  template <class V>
  void Visit(V& v) {
    // Each key is a string kept separately from the member's name, so renaming a member does not
    // rename its key. A new source needs an entry here as well as a field to be bound.
    v.field("carPurchase", carPurchase);
    v.field("spraySound", spraySound);
    v.field("pointsPurchasedSound", pointsPurchasedSound);
    v.field("buttonClick", buttonClick);
    v.field("missionCompleted", missionCompleted);
    v.field("levelUp", levelUp);
    v.field("garageDoor", garageDoor);
    v.field("carServiceDoor", carServiceDoor);
    v.field("refuelSound", refuelSound);
    v.field("popUpSound", popUpSound);
    v.field("lowFuel", lowFuel);
    v.field("noFuel", noFuel);
    v.field("typingSound", typingSound);
    v.field("acceptTask", acceptTask);
    v.field("nightCrickets", nightCrickets);
    v.field("cutScene1music", cutScene1music);
    v.field("ufo1", ufo1);
    v.field("ufo2", ufo2);
    v.field("alien1", alien1);
    v.field("alien2", alien2);
    v.field("alien3", alien3);
    v.field("alien4", alien4);
    v.field("garageDoorOpen", garageDoorOpen);
    v.field("garageDoorClose", garageDoorClose);
    v.field("birdsMixer", birdsMixer);
    v.field("carEngineIdle2", carEngineIdle2);
    v.field("surfaceNoise", surfaceNoise);
    v.field("uISfx", uISfx);
    v.field("collision1", collision1);
    v.field("regionSources", regionSources);
    // Methods are published under string names too; keep each name in step with whatever refers to
    // it.
    v.method("PlayCarPurchase", &SoundController::PlayCarPurchase);
    v.method("PlayAcceptTask", &SoundController::PlayAcceptTask);
    v.method("PlaySpraySound", &SoundController::PlaySpraySound);
    v.method("PlayPointsPurchased", &SoundController::PlayPointsPurchased);
    v.method("PlayButtonClick", &SoundController::PlayButtonClick);
    v.method("PlayMissionCompleted", &SoundController::PlayMissionCompleted);
    v.method("PlayLevelUp", &SoundController::PlayLevelUp);
    v.method("PlayGarageDoorOpen", &SoundController::PlayGarageDoorOpen);
    v.method("PlayGarageDoorClose", &SoundController::PlayGarageDoorClose);
    v.method("PlayCarServiceDoorOpen", &SoundController::PlayCarServiceDoorOpen);
    v.method("PlayCarServiceDoorClose", &SoundController::PlayCarServiceDoorClose);
    v.method("PlayRefuelSound", &SoundController::PlayRefuelSound);
    v.method("StopRefuelSound", &SoundController::StopRefuelSound);
    v.method("PlayPopUp", &SoundController::PlayPopUp);
    v.method("PlayLowFuel", &SoundController::PlayLowFuel);
    v.method("PlayNoFuel", &SoundController::PlayNoFuel);
    v.method("StopNoFuel", &SoundController::StopNoFuel);
    v.method("PlayTypingSound", &SoundController::PlayTypingSound);
    v.method("StopTypingSound", &SoundController::StopTypingSound);
    v.method("PlayCutScene1Music", &SoundController::PlayCutScene1Music);
    v.method("StopCutScene1Music", &SoundController::StopCutScene1Music);
    v.method("PlayUFOSound", &SoundController::PlayUFOSound);
    v.method("StopUFOSound", &SoundController::StopUFOSound);
    v.method("PlayAlien1", &SoundController::PlayAlien1);
    v.method("PlayAlien2", &SoundController::PlayAlien2);
    v.method("PlayAlien3", &SoundController::PlayAlien3);
    v.method("PlayAlien4", &SoundController::PlayAlien4);
  }
};

}  // namespace offroad
