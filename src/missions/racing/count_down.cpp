/*
 * Runs the start countdown frame by frame while the static countDownState is set. The car found
 * through LevelManager is held on its handbrake until the value drops below 1, then it is released
 * and the race clock is allowed to run. Once the value passes -1 the countdown disarms itself and
 * restores its starting value.
 */
#include "missions/racing/count_down.h"

#include <cmath>
#include <string>

#include "missions/racing/level_manager.h"
#include "missions/racing/pause_menu.h"
#include "missions/racing/timer.h"
#include "platform/audio/audio.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/ui/graphic.h"
#include "vehicle/vehicle_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(CountDown);
ENG_STATIC_RESET([] {
  CountDown::countDownState = true;
  RaceCountDown::current = nullptr;
});

void CountDown::Awake() { RaceCountDown::current = this; }

void CountDown::OnDestroy() {
  // Clears the pointer only if it is still this instance, so a newer countdown is not dropped.
  if (RaceCountDown::current == this) RaceCountDown::current = nullptr;
}

void CountDown::Update() {
  Text* text = countDownText;
  if (!text) return;
  if (!countDownState) {
    text->SetEnabled(false);
    return;
  }
  // The first armed frame only shows the text; counting begins on the next one.
  if (!text->enabled()) {
    text->SetEnabled(true);
    return;
  }
  countdownValue -= Time::deltaTime;
  VehicleController* car = LevelManager::obj ? LevelManager::obj->vc.get() : nullptr;
  if (countdownValue >= 1) {
    // Truncation shows 3.99 as 3 and 1.2 as 1.
    text->SetText(std::to_string(int(std::trunc(countdownValue))));
    if (car) car->input.handbrake = 1;
    if (AudioSource* sfx = countDownSFX) {
      if (PauseMenu::gameIsPaused) {
        if (sfx->isPlaying()) sfx->Pause();
      } else if (!sfx->isPlaying()) {
        sfx->Play();
      }
    }
    return;
  }
  if (countdownValue >= -1) {
    // Entered once: startTimer keeps the release from repeating on each "GO" frame.
    if (!startTimer) {
      if (car) car->input.handbrake = 0;
      if (LevelManager::obj) LevelManager::obj->ShowButtonsSpecialMode();
      needChangeTransmission = true;
      startTimer = true;
      Timer::stopTime = false;
    }
    text->SetText("GO");
    return;
  }
  text->SetText("");
  countDownState = false;
  countdownValue = 3.99f;
}

}  // namespace offroad
