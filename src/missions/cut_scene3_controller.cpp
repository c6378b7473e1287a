/*
 * Hides the checkpoint's UFO for the length of the scene and plays the crew's voices as two pairs
 * of line and answer. The sound methods start a line and raise a flag, and Update watches the
 * flags and plays the answers. The mission step has its own method, apart from EndAnimation.
 */
#include "missions/cut_scene3_controller.h"

#include "missions/mission_check_point.h"
#include "missions/missions_controller.h"
#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "shell/sound_controller.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CutScene3Controller);

void CutScene3Controller::OnEnable() {
  // Cleared first, so a checkpoint without a character does not leave the UFO of an earlier run in
  // place.
  ufo = nullptr;
  if (ufoCheckpoint && ufoCheckpoint->character) ufo = ufoCheckpoint->character->gameObject();
  Show(ufo.get(), false);
  ufo_story::ShowTopBar(false);
  ufo_story::PlayTracks(this, tracks);
}

void CutScene3Controller::PLayAlienSound1() {
  if (SoundController::obj) SoundController::obj->PlayAlien1();
  checkAlien1 = true;
}

void CutScene3Controller::PLayAlienSound2() {
  if (SoundController::obj) SoundController::obj->PlayAlien3();
  checkAlien2 = true;
}

void CutScene3Controller::Update() {
  SoundController* s = SoundController::obj.get();
  // Without a sound controller the flags stay raised, and the answers wait until there is one.
  if (!s) return;
  // Each first line is answered once it has ended.
  if (checkAlien1 && !(s->alien1 && s->alien1->isPlaying())) {
    s->PlayAlien2();
    // Lowered at once, or the answer would start again on every update.
    checkAlien1 = false;
  }
  if (checkAlien2 && !(s->alien3 && s->alien3->isPlaying())) {
    s->PlayAlien4();
    checkAlien2 = false;
  }
}

void CutScene3Controller::EndAnimation() {
  Show(gameObject(), false);
  if (ufo) {
    Show(ufo.get(), true);
    if (auto* a = ufo->GetComponent<eng::Animator>()) a->SetEnabled(false);
  }
  if (MainGameManager* mgr = MainGameManager::obj.get()) Show(mgr->cutscene3Tutorial.get(), true);
  ufo_story::RestoreMinimap();
}

void CutScene3Controller::StoryProgress() {
  if (MissionsController* mc = MissionsController::obj.get()) mc->EnableCheckPointAfterCutScene1();
}

}  // namespace offroad
