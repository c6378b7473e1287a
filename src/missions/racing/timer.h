#pragma once
// The race clock: counts the gold time down to game over while it counts the
// race time up, with penalties and the one blink near the end.
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "player_car/race_hooks.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

class CountDown;

class Timer : public eng::Behaviour, public RaceTimer {
 public:
  static inline eng::Ref<Timer> obj;
  static inline float timeTillGameOver = 0;
  static inline float raceTime = 0;
  static inline bool stopTime = true;
  static inline int penalty = 5;

  eng::Ref<CountDown> countdown;
  eng::Ref<eng::GameObject> resultTimeGO, bestTimeGO;
  eng::Ref<eng::Text> resultTimeValueText, bestTimeValueText, timerText;
  std::string trophyText;
  std::string trophyTextColorGold = "#FFD24A";
  eng::Color penaltyTextColor{1, 0.3f, 0.25f, 1};
  float penaltySpan = 5;
  bool addPenalty = false;
  bool showPenalty = false;
  int goldTime = 0;
  bool goldCountdown = false;
  bool gameOver = false;
  bool blinking = false;
  std::string trophyColorTextValue;
  bool pauseTimer = false;

  // The race's clock face: "mm:ss:mmm" of a time in seconds.
  static std::string Format(float seconds);

  void SetPaused(bool paused) override { pauseTimer = paused; }
  void AddPenalty() override { addPenalty = true; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  template <class V>
  void Visit(V& v) {
    v.field("countdown", countdown);
    v.field("resultTimeGO", resultTimeGO);
    v.field("resultTimeValueText", resultTimeValueText);
    v.field("bestTimeGO", bestTimeGO);
    v.field("bestTimeValueText", bestTimeValueText);
    v.field("timerText", timerText);
    v.field("trophyTextColorGold", trophyTextColorGold);
    v.field("penaltyTextColor", penaltyTextColor);
  }

 private:
  void TimerCount();
  void DrawClock();
  eng::Routine PenaltyRoutine();
};

}  // namespace offroad
