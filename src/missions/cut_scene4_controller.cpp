/*
 * Opens the last scene in two stages. The UFO sounds start and the controls are hidden at once,
 * but the animation and tracks wait in Intro until the clock is at night. DisableAnimation stops
 * the sounds and brings the controls back.
 */
#include "missions/cut_scene4_controller.h"

#include "platform/anim/animator.h"
#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/tween/tween.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"
#include "world/game_time.h"

namespace offroad {

ENG_REGISTER_COMPONENT(CutScene4Controller);

void CutScene4Controller::OnEnable() {
  if (ufoSound1) ufoSound1->Play();
  if (ufoSound2) ufoSound2->Play();
  ufo_story::ShowDrivingButtons(false);
  ufo_story::ShowTopBar(false);
  ufo_story::HideMinimap();
  GameTime* clock = GameTime::obj.get();
  // With no clock this gives 651, which counts as night, so the tween below is never started on a
  // null clock.
  const float now = clock ? clock->_timeOfDay : kNightFrom + 1;
  // Night wraps around the end of the day, hence the "or": 200 and 700 start at once, while 300 to
  // 650 inclusive run the clock on.
  if (now < kNightUntil || now > kNightFrom) {
    Intro();
    return;
  }
  const eng::Ref<GameTime> c = clock;
  const eng::Ref<CutScene4Controller> self = this;
  // From 400 the clock covers 350 in 4 seconds, and only then does the intro start.
  gameTimeTween = eng::TweenFloat(
      clock, [c] { return c ? c->_timeOfDay : 0.0f; },
      [c](float v) {
        if (c) c->_timeOfDay = v;
      },
      kEvening, kRunOnSeconds, {.onComplete = [self] {
        if (self) self->Intro();
      }});
}

void CutScene4Controller::Intro() {
  if (cutScene4Animator) cutScene4Animator->SetTrigger("Intro");
  ufo_story::PlayTracks(this, tracks);
}

void CutScene4Controller::DisableAnimation() {
  Show(gameObject(), false);
  if (ufoSound1) ufoSound1->Stop();
  if (ufoSound2) ufoSound2->Stop();
  if (MainGameManager* mgr = MainGameManager::obj.get()) Show(mgr->newTask.get(), true);
  ufo_story::ShowDrivingButtons(true);
  ufo_story::ShowTopBar(true);
  ufo_story::RestoreMinimap();
}

}  // namespace offroad
