#include "shell/sound_controller.h"

#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(SoundController);
ENG_STATIC_RESET([] { SoundController::obj = nullptr; });

namespace {
void PlayIfThere(AudioSource* s) {
  if (s) s->Play();
}

Routine PlayAfter(Ref<AudioSource> source, double seconds, bool extraFrame) {
  co_await Seconds(seconds);
  if (extraFrame) co_await NextFrame();
  PlayIfThere(source.get());
}
}  // namespace

void SoundController::Awake() { obj = this; }

void SoundController::PlayMissionCompleted() { StartRoutine(PlayAfter(missionCompleted, 0.75, true)); }

void SoundController::PlayLevelUp() { StartRoutine(PlayAfter(levelUp, 0.75, false)); }

void SoundController::PlayCarServiceDoorOpen() {
  if (!carServiceDoor) return;
  carServiceDoor->clip = garageDoorOpen;
  carServiceDoor->Play();
}

void SoundController::PlayCarServiceDoorClose() {
  if (!carServiceDoor) return;
  carServiceDoor->clip = garageDoorClose;
  carServiceDoor->Play();
}

void SoundController::PlayPopUp() { PlayIfThere(popUpSound); }
void SoundController::PlayRefuelSound() {
  if (refuelSound && !refuelSound->isPlaying()) refuelSound->Play();
}
void SoundController::StopRefuelSound() {
  if (refuelSound && refuelSound->isPlaying()) refuelSound->Stop();
}

}  // namespace offroad
