/*
 * Free functions for the chase and the cut-scenes, with no state of their own. Those that touch
 * the screen or the mixer go through the MainGameManager or GameUIManager instance and do nothing
 * when it is absent. The two fades hand a getter and a setter to a tween, and PlayTracks starts a
 * routine per track on its owner.
 */
#include "missions/ufo_story.h"

#include <algorithm>
#include <functional>

#include "missions/mission_links.h"
#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/tween/tween.h"
#include "player_car/game_ui_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/main_game_manager.h"

namespace offroad::ufo_story {

void RestoreMinimap() {
  // A stored value other than 0 leaves the map as it is, both here and in HideMinimap.
  if (keys::Minimap.Get() != 0) return;
  if (MainGameManager* mgr = MainGameManager::obj.get()) Show(mgr->map.get(), true);
}

void HideMinimap() {
  if (keys::Minimap.Get() != 0) return;
  if (MainGameManager* mgr = MainGameManager::obj.get()) Show(mgr->map.get(), false);
}

void TweenIdle2(float db, float seconds) {
  MainGameManager* mgr = MainGameManager::obj.get();
  if (!mgr) return;
  // The lambdas outlive this call, so they hold a Ref that can be tested on each step instead of
  // the raw pointer.
  const eng::Ref<MainGameManager> m = mgr;
  eng::TweenFloat(
      mgr, [m] { return m ? m->Idle2VolumeParameter() : 0.0f; },
      [m](float v) {
        if (m) m->SetIdle2VolumeParameter(v);
      },
      db, seconds, {.ease = eng::Ease::InFlash});
}

eng::RoutineHandle FadeVolume(eng::AudioSource* s, float to, float seconds, std::function<void()> done) {
  // Without a source the fade counts as finished at once, so a caller that chains its next step on
  // done still goes on.
  if (!s) {
    if (done) done();
    return {};
  }
  const eng::Ref<eng::AudioSource> src = s;
  return eng::TweenFloat(
      s, [src] { return src ? src->volume : 0.0f; },
      [src](float v) {
        if (src) src->volume = v;
      },
      to, seconds, {.onComplete = std::move(done)});
}

void ShowTopBar(bool shown) {
  if (MainGameManager* mgr = MainGameManager::obj.get()) Show(mgr->topBar.get(), shown);
}

void ShowDrivingButtons(bool shown) {
  GameUIManager* ui = GameUIManager::obj.get();
  if (!ui) return;
  Show(ui->MobileControls.get(), shown);
  for (eng::GameObject* b : {ui->ChangeCameraButton.get(), ui->MoveCarButton.get()})
    if (b && b->activeSelf() != shown) b->SetActive(shown);
}

namespace {

// Target and keys are taken by value because the routine goes on running after the caller's track
// list may be gone.
eng::Routine Track(eng::Ref<eng::Transform> target, std::vector<eng::Ref<eng::Transform>> keys, float seconds) {
  if (!target || keys.empty()) co_return;
  // A single key counts as one leg from that key to itself, so the target is held there for the
  // whole time.
  const size_t legs = keys.size() > 1 ? keys.size() - 1 : 1;
  const float perLeg = std::max(seconds, 0.01f) / float(legs);
  float t = 0;
  for (;;) {
    if (!target) co_return;
    const float along = std::min(t / perLeg, float(legs));
    // Three keys over 4 seconds give two legs of 2 seconds: at t = 3, along is 1.5, so i is 1 and
    // f is 0.5. At the end along is 2, i is held at 1 and f reaches 1, which lands on the last
    // key.
    const size_t i = std::min(size_t(along), legs - 1);
    const float f = along - float(i);
    const eng::Transform* a = keys[i].get();
    const eng::Transform* b = keys[std::min(i + 1, keys.size() - 1)].get();
    if (a && b) {
      target->SetPosition(eng::Vec3::Lerp(a->position(), b->position(), f));
      target->SetRotation(eng::Quat::Slerp(a->rotation(), b->rotation(), f));
    }
    // Tested after the pose is written, so the final key is applied before the routine ends.
    if (along >= float(legs)) co_return;
    co_await eng::NextFrame();
    t += eng::Time::deltaTime;
  }
}

}  // namespace

void PlayTracks(eng::Behaviour* owner, const std::vector<CutSceneTrack>& tracks) {
  for (const CutSceneTrack& tr : tracks) owner->StartRoutine(Track(tr.target, tr.keys, tr.seconds));
}

}  // namespace offroad::ufo_story
