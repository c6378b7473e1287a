/*
 * Starts the sighting's sound, music and tracks when the object is enabled, then fades the sound
 * out and opens the chase when the animation calls AnimationEnded.
 */
#include "missions/cut_scene1_controller.h"

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "player_car/spawn_car.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "shell/music_controller.h"
#include "shell/sound_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CutScene1Controller);

void CutScene1Controller::OnEnable() {
  if (SoundController* s = SoundController::obj.get()) {
    // These sources are faded to 0 by AnimationEnded, and cut-scene 2 also changes the UFO
    // volumes, so a new run has to bring them back to full first.
    for (eng::AudioSource* a : {s->ufo1.get(), s->ufo2.get(), s->cutScene1music.get()})
      if (a) a->volume = 1;
    s->PlayUFOSound();
    s->PlayCutScene1Music();
  }
  ufo_story::PlayTracks(this, tracks);
}

void CutScene1Controller::AnimationEnded() {
  if (SoundController* s = SoundController::obj.get()) {
    // The first fade to finish stops the sighting's sound and music.
    auto stopped = std::make_shared<bool>(false);
    // The fades finish after this method has returned, so the callback keeps a Ref it can test
    // instead of the raw pointer.
    const eng::Ref<SoundController> sc = s;
    auto stop = [stopped, sc] {
      if (*stopped || !sc) return;
      *stopped = true;
      sc->StopUFOSound();
      sc->StopCutScene1Music();
    };
    for (eng::AudioSource* a : {s->ufo1.get(), s->ufo2.get(), s->cutScene1music.get()})
      ufo_story::FadeVolume(a, 0, 0.2f, stop);
  }
  if (MusicController* m = MusicController::obj.get()) {
    if (m->musicAudioSource) Show(m->musicAudioSource->gameObject(), true);
    m->PursuitClip();
  }
  ufo_story::TweenIdle2(0, 0.2f);
  if (MainGameManager* mgr = MainGameManager::obj.get()) {
    Show(mgr->cutscene1.get(), false);
    Show(mgr->cutscene1Tutorial.get(), true);
  }
  const SpawnCar* sc = SpawnCar::obj.get();
  // While the player is in the shop, garage or car service, the minimap is not restored here. With
  // no SpawnCar at all it is.
  if (!sc || !(sc->inShop || sc->inGarage || sc->inCarService)) ufo_story::RestoreMinimap();
  Show(ufoController.get(), true);
}

}  // namespace offroad
