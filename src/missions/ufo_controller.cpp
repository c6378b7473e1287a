/*
 * Runs the chase: Flight moves the UFO along its path points as a routine, while Update measures
 * the distance from the car to ufoElement and decides the outcome. They share two flags. Update
 * sets pausedUFO to hold the flight, and Flight sets checkIfNeedCrash once the last leg is done,
 * after which Update either crashes the UFO or offers another try. Update needs a car first and
 * goes no further while the try-again panel is up.
 */
#include "missions/ufo_controller.h"

#include <cmath>
#include <string>

#include "missions/ufo_story.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/police_lights.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/fade_image.h"
#include "shell/main_game_manager.h"
#include "player_car/game_ui_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(UfoController);
ENG_STATIC_RESET([] { UfoController::obj = nullptr; });

void UfoController::Awake() {
  obj = this;
  // Read once: a new count takes effect with the next chase (a scene load).
  pursuitCount = keys::PursuitCount.Get();
}

void UfoController::OnEnable() {
  ShowDistance(true);
}

// The bar and its figure go together: a distance without its bar reads as nothing.
void UfoController::ShowDistance(bool shown) {
  if (ufoDistanceSlider) Show(ufoDistanceSlider->gameObject(), shown);
  if (distanceText) Show(distanceText->gameObject(), shown);
}

void UfoController::FlyBabyFly() {
  // Stopping the earlier flight keeps two routines from moving the UFO at once. The new one goes
  // on from currentPathpoint, which is not reset here.
  ufoFlight.Stop();
  ufoFlight = StartRoutine(Flight());
}

eng::Routine UfoController::Flight() {
  while (currentPathpoint < int(pathpoints.size())) {
    if (!UFO) co_return;
    const size_t i = size_t(currentPathpoint);
    // A leg without a time of its own takes 1 second. The floor of 0.01 keeps the division by
    // seconds below away from zero.
    const float seconds = i < timeForPathPoints.size() ? std::max(timeForPathPoints[i], 0.01f) : 1.0f;
    const eng::Vector3 from = UFO->transform()->position();
    const eng::Vector3 to = pathpoints[i];
    float t = 0;
    while (t < seconds) {
      co_await eng::NextFrame();
      if (!UFO) co_return;
      // While paused, t stands still: the same position is written again, and the leg later
      // resumes where it stopped.
      if (!pausedUFO) t += eng::Time::deltaTime;
      UFO->transform()->SetPosition(eng::Vec3::Lerp(from, to, t / seconds));
    }
    ++currentPathpoint;
  }
  checkIfNeedCrash = true;
}

void UfoController::ShowTryAgain() {
  if (FadeImage* f = FadeImage::obj.get()) {
    Show(f->gameObject(), true);
    f->FadeIn();
  }
  Show(tryAgainPursuit.get(), true);
}

void UfoController::Update() {
  const bool tryingAgain = tryAgainPursuit && tryAgainPursuit->activeSelf();
  // The car may appear after this component, so it is looked up until found; the frame that finds
  // it does nothing else.
  if (!playerCar || tryingAgain) {
    SpawnCar* sc = SpawnCar::obj.get();
    playerCar = sc && sc->createdCar ? sc->createdCar->transform() : nullptr;
    return;
  }
  if (!lightsFetched_) {
    lightsFetched_ = true;
    policeLights = playerCar->gameObject()->GetComponentInChildren<PoliceLights>(true);
    if (policeLights) policeLights->EnableLights();
  }
  if (!ufoElement) return;
  // With pursuitCount at 2, a gap of 195 m pauses the UFO, 185 m changes nothing and 175 m lets it
  // go on, so it does not stutter around a single limit.
  const float d = eng::Vec3::Distance(ufoElement->position(), playerCar->position());

  // From the third chase the UFO waits for a player far behind.
  if (d > kWaitBeyond && !pausedUFO && pursuitCount > 1) pausedUFO = true;
  else if (d < kGoOnWithin && pausedUFO) pausedUFO = false;

  if (ufoDistanceSlider) ufoDistanceSlider->SetValue(d);
  if (distanceText) {
    distanceText->text = std::to_string(int(d)) + " m";
    // From 100 m up the pivot is the text's right edge, below that its left edge, so the figure
    // flips to the other side of its anchor.
    if (auto* r = distanceText->gameObject()->GetComponent<eng::RectTransform>())
      r->pivot = d < kCrashWithin ? eng::Vector2(0, 0.5f) : eng::Vector2(1, 0.5f);
  }

  // At the path's end, 80 m crashes the UFO and 250 m offers another try; at 150 m neither happens
  // and the next frames decide.
  if (checkIfNeedCrash) {
    if (!UFO || !UFO->activeSelf()) return;
    if (d <= kCrashWithin) Crash();
    else if (d > kLostBeyond) ShowTryAgain();
  } else if (d > kLostBeyond && !ufoFlyedAway) {
    // ufoFlyedAway lets this branch run once, so the stored count grows by one per loss and not
    // per frame.
    ShowTryAgain();
    keys::PursuitCount.Set(keys::PursuitCount.Get() + 1);
    ufoFlyedAway = true;
  }
}

void UfoController::Crash() {
  if (GameUIManager* ui = GameUIManager::obj.get()) Show(ui->MobileControls.get(), false);
  Show(UFO.get(), false);
  ufo_story::TweenIdle2(-80, 0.1f);
  if (MainGameManager* mgr = MainGameManager::obj.get()) {
    Show(mgr->cutscene2.get(), true);
    if (mgr->cutscene2)
      if (auto* a = mgr->cutscene2->GetComponent<eng::Animator>()) a->SetEnabled(true);
  }
  ufo_story::HideMinimap();
  ShowDistance(false);
  gameObject()->SetActive(false);
}

}  // namespace offroad
