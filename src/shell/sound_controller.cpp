/*
 * Plays and stops the game's event sounds through one shared controller, registered in obj by
 * Awake. Most methods go straight to a null-tolerant helper, so an unassigned source is simply
 * silent. The mission and level-up sounds instead start a routine that waits first, and the doors
 * choose a clip before playing.
 */
#include "shell/sound_controller.h"

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "player_car/game_ui_manager.h"
#include "player_car/player_car.h"
#include "shell/core/show.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(SoundController);
ENG_STATIC_RESET([] { SoundController::obj = nullptr; });

namespace {
void Play(AudioSource* s) {
  if (s) s->Play();
}
void Stop(AudioSource* s) {
  if (s) s->Stop();
}
// A door has one source for both opening and closing, so the clip must be swapped before each
// play.
void PlayClip(AudioSource* s, const std::shared_ptr<AudioClip>& clip) {
  if (!s) return;
  s->clip = clip;
  s->Play();
}

// The source is taken by value because the routine outlives the call that started it; a reference
// parameter could dangle across the wait.
Routine PlayAfter(Ref<AudioSource> source, double seconds, bool extraFrame) {
  co_await Seconds(seconds);
  if (extraFrame) co_await NextFrame();
  Play(source.get());
}
}  // namespace

void SoundController::Awake() { obj = this; }

void SoundController::PlayCarPurchase() { Play(carPurchase); }
void SoundController::PlayAcceptTask() { Play(acceptTask); }
void SoundController::PlaySpraySound() { Play(spraySound); }
void SoundController::PlayPointsPurchased() { Play(pointsPurchasedSound); }
void SoundController::PlayButtonClick() { Play(buttonClick); }
void SoundController::PlayMissionCompleted() { StartRoutine(PlayAfter(missionCompleted, 0.75, true)); }
// The call returns at once, so LevelUp can go on paying rewards while the sound is still waiting.
void SoundController::PlayLevelUp() { StartRoutine(PlayAfter(levelUp, 0.75, false)); }
void SoundController::PlayGarageDoorOpen() { PlayClip(garageDoor, garageDoorOpen); }
void SoundController::PlayGarageDoorClose() { PlayClip(garageDoor, garageDoorClose); }
void SoundController::PlayCarServiceDoorOpen() { PlayClip(carServiceDoor, garageDoorOpen); }
void SoundController::PlayCarServiceDoorClose() { PlayClip(carServiceDoor, garageDoorClose); }
void SoundController::PlayRefuelSound() {
  // Calls that repeat during refuelling must not restart the sound, hence the check for one
  // already playing.
  if (refuelSound && !refuelSound->isPlaying()) refuelSound->Play();
}
void SoundController::StopRefuelSound() {
  if (refuelSound && refuelSound->isPlaying()) refuelSound->Stop();
}
void SoundController::PlayPopUp() { Play(popUpSound); }
void SoundController::PlayLowFuel() { Play(lowFuel); }
void SoundController::PlayNoFuel() { Play(noFuel); }

void SoundController::StopNoFuel() {
  Stop(noFuel);
  GameUIManager* ui = GameUIManager::obj.get();
  GameObject* button = ui ? ui->MoveCarButton.get() : nullptr;
  // The button returns only if it exists, is hidden and the car is outside a venue; the sound has
  // been stopped by then in any case.
  if (button && !button->activeSelf() && !PlayerCar::InVenue()) Show(button, true);
}

void SoundController::PlayTypingSound() { Play(typingSound); }
void SoundController::StopTypingSound() { Stop(typingSound); }
void SoundController::PlayCutScene1Music() { Play(cutScene1music); }
void SoundController::StopCutScene1Music() { Stop(cutScene1music); }
void SoundController::PlayUFOSound() {
  Play(ufo1);
  Play(ufo2);
}
void SoundController::StopUFOSound() {
  Stop(ufo1);
  Stop(ufo2);
}
void SoundController::PlayAlien1() { Play(alien1); }
void SoundController::PlayAlien2() { Play(alien2); }
void SoundController::PlayAlien3() { Play(alien3); }
void SoundController::PlayAlien4() { Play(alien4); }

}  // namespace offroad
