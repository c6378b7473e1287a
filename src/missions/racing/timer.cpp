/*
 * Keeps two linked clocks: the gold time left falls while the race time rises by the same frame
 * delta. Update waits for the countdown's start flag, then either ticks through TimerCount or,
 * once stopTime is set, writes the result texts. A penalty is only a flag until the next ticking
 * frame, where a routine moves both clocks. The clock values are static, so they outlive a Timer
 * and are set again in Start and in the static reset.
 */
#include "missions/racing/timer.h"

#include <cmath>
#include <cstdio>

#include "missions/racing/count_down.h"
#include "missions/racing/level_manager.h"
#include "missions/racing/tween_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/localization/localization.h"
#include "platform/ui/graphic.h"
#include "shell/content_manager.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(Timer);
ENG_STATIC_RESET([] {
  Timer::obj = nullptr;
  Timer::timeTillGameOver = 0;
  Timer::raceTime = 0;
  Timer::stopTime = true;
  Timer::penalty = 5;
  RaceTimer::current = nullptr;
});

// Rounds to whole milliseconds before splitting, so carries reach the higher fields: 59.9996 s
// becomes 60000 ms and prints 01:00:000. Negative times print as zero, and minutes wrap at 60.
std::string Timer::Format(float seconds) {
  const long long ms = std::llround(std::max(0.0f, seconds) * 1000.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%03lld", (ms / 60000) % 60, (ms / 1000) % 60, ms % 1000);
  return buf;
}

void Timer::Awake() { RaceTimer::current = this; }

void Timer::OnDestroy() {
  if (RaceTimer::current == this) RaceTimer::current = nullptr;
  // The identity test keeps a late-destroyed timer from clearing a newer one that has already
  // taken its place.
  if (obj.get() == this) obj = nullptr;
}

void Timer::Start() {
  obj = this;
  penaltySpan = 5;
  goldTime = 0;
  // With no current level the gold time stays 0, and the first counted frame goes straight to game
  // over.
  if (const Levels* level = LevelManager::CurrentLevel())
    goldTime = level->duplicateLevel ? level->duplicateLevelGoldResult : level->goldResult;
  goldCountdown = true;
  timeTillGameOver = float(goldTime);
  raceTime = 0;
  trophyText = Localization::GetTranslation("remaining_time");
  trophyColorTextValue = trophyTextColorGold;
  DrawClock();
}

void Timer::Update() {
  if (pauseTimer || !countdown || !countdown->startTimer) return;
  if (!stopTime) {
    TimerCount();
    // Being a flag, several AddPenalty calls before this point cost one penalty, and a request
    // made during a pause waits for the next ticking frame.
    if (addPenalty) {
      addPenalty = false;
      StartRoutine(PenaltyRoutine());
      showPenalty = true;
    }
  } else if (!gameOver) {
    ui::SetText(resultTimeValueText, Format(raceTime));
    ui::SetText(bestTimeValueText, Format(float(goldTime)));
  }
}

void Timer::TimerCount() {
  Show(resultTimeGO, true);
  if (timeTillGameOver != 0) {
    timeTillGameOver -= Time::deltaTime;
    raceTime += Time::deltaTime;
  }
  if (goldCountdown) {
    // The blinking flag is not cleared in this class, so the trigger is set once per timer.
    if (timeTillGameOver >= 0.1f && timeTillGameOver < 5 && !blinking) {
      blinking = true;
      if (timerText)
        if (Animator* a = timerText->GetComponent<Animator>()) a->SetTrigger("Blink");
    }
    // Also catches a value that a penalty pushed below zero: 3 s left minus 5 gives -2, which ends
    // the race here and is put back to 0.
    if (timeTillGameOver < 0.1f) {
      goldCountdown = false;
      gameOver = true;
      timeTillGameOver = 0;
      stopTime = true;
      if (TweenController::obj) TweenController::obj->ShowGameOver();
    }
  }
  DrawClock();
}

void Timer::DrawClock() {
  std::string s = "<size=24><color=" + trophyColorTextValue + ">" + trophyText + "</color></size>\n<size=49>" +
                  Format(timeTillGameOver) + "</size>";
  if (showPenalty) s += "\n<size=35>-" + Format(penaltySpan) + " </size>";
  ui::SetText(timerText, s);
}

// Both clocks change before the wait, so the three seconds govern just the colour and the extra
// penalty line.
Routine Timer::PenaltyRoutine() {
  if (timerText) timerText->color = penaltyTextColor;
  timeTillGameOver -= float(penalty);
  raceTime += float(penalty);
  co_await Seconds(3);
  showPenalty = false;
  if (timerText) timerText->color = Color(1, 1, 1, 1);
}

}  // namespace offroad
