/*
 * Plays the crash scene. OnEnable starts the UFO sound, the smoke and the tracks, and the
 * animation then calls the other methods by their registered names. EndCutScene hides the scene,
 * moves the mission on and brings up the tutorial.
 */
#include "missions/cut_scene2_controller.h"

#include "missions/missions_controller.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/particles.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "shell/sound_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CutScene2Controller);

void CutScene2Controller::OnEnable() {
  if (SoundController* s = SoundController::obj.get()) {
    // Set on every run, since ReduceUFOSound leaves both sources faded to 0.
    if (s->ufo1) s->ufo1->volume = 0.35f;
    if (s->ufo2) s->ufo2->volume = 0.4f;
    s->PlayUFOSound();
  }
  if (smokeParticle) smokeParticle->Play();
  ufo_story::ShowTopBar(false);
  ufo_story::PlayTracks(this, tracks);
}

void CutScene2Controller::PlayExplosionSound() {
  if (explosion) explosion->Play();
}

void CutScene2Controller::PlayDustParticle() {
  if (dustParticle) dustParticle->Play();
}

void CutScene2Controller::ReduceUFOSound() {
  SoundController* s = SoundController::obj.get();
  if (!s) return;
  const eng::Ref<SoundController> sc = s;
  // Counts the two fades still running. The first to finish takes it from 2 to 1 and the second to
  // 0, so the sound stops only after both are done.
  auto stop = std::make_shared<int>(2);
  auto done = [stop, sc] {
    if (--*stop == 0 && sc) sc->StopUFOSound();
  };
  ufo_story::FadeVolume(s->ufo1.get(), 0, 1, done);
  ufo_story::FadeVolume(s->ufo2.get(), 0, 1, done);
}

void CutScene2Controller::EndCutScene() {
  Show(gameObject(), false);
  if (MissionsController* mc = MissionsController::obj.get()) mc->EnableCheckPointAfterCutScene();
  ufo_story::TweenIdle2(0, 0.1f);
  ufo_story::RestoreMinimap();
  if (MainGameManager* mgr = MainGameManager::obj.get()) Show(mgr->cutscene2Tutorial.get(), true);
}

}  // namespace offroad
