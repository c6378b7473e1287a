// The racing level's rules in a small in-code scene: the countdown's "GO"
// window, the gold-time clock with its single blink and its penalties, the
// gates in order with the wrong way, the finish only inside the gold time,
// and the pause menu's saved-games offer.
#include <gtest/gtest.h>

#include "missions/racing/check_point.h"
#include "missions/racing/check_point_arrow.h"
#include "missions/racing/count_down.h"
#include "missions/racing/earned_points_popup.h"
#include "missions/racing/points_difference.h"
#include "missions/racing/finish_line.h"
#include "missions/racing/finish_panel.h"
#include "missions/racing/level_manager.h"
#include "missions/racing/pause_menu.h"
#include "missions/racing/timer.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/graphic.h"
#include "player_car/check_point_manager.h"
#include "player_car/spawn_car.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"

namespace offroad {
namespace {
using eng::GameObject;
using eng::testing::Make;

// A one-level race for the tests below. The store is wiped and the level, clock text, count and
// timer are built anew for each instance, so a test picks only the gold times. The scene is the
// first member, so it exists before the constructor body fills it and is destroyed after the
// pointers into it are done with.
struct RaceWorld {
  eng::testing::ScopedWorld world;
  ContentManager* content = nullptr;
  CountDown* countDown = nullptr;
  Timer* timer = nullptr;
  eng::Text* clock = nullptr;

  explicit RaceWorld(int gold, bool duplicate = false, int duplicateGold = 0) {
    eng::PlayerPrefs::DeleteAll();
    content = Make<ContentManager>("ContentManager", [&](ContentManager& c) {
      Levels l;
      l.goldResult = gold;
      l.duplicateLevel = duplicate;
      l.duplicateLevelGoldResult = duplicateGold;
      c.levels.push_back(l);
    });
    clock = Make<eng::Text>("TimerText");
    eng::Text* count = Make<eng::Text>("CountDownText");
    count->SetEnabled(false);
    countDown = Make<CountDown>("Clock", [&](CountDown& c) { c.countDownText = count; });
    // The timer shares the countdown's object. Its fields are set after AddComponent, which is
    // early enough because no frame runs until the test asks for one.
    timer = countDown->gameObject()->AddComponent<Timer>();
    timer->countdown = countDown;
    timer->timerText = clock;
    // A static flag outlives the scene, and a count that ran to its end leaves it false, so each
    // race must raise it again.
    CountDown::countDownState = true;
  }
  // Runs frames of the fixed step until the count has said "GO".
  void ToGo() {
    // The cap of 400 frames keeps a count that never starts the timer from hanging the run.
    // Reaching it reports nothing here; the caller's own checks have to notice.
    for (int i = 0; i < 400 && !countDown->startTimer; ++i) world.Frames(1);
  }
};

TEST(RaceCountDown, GoShowsFromBelowOneToBelowMinusOneAndStartsTheClockAtGo) {
  RaceWorld r(60);
  r.world.Frames(2);
  EXPECT_EQ(r.countDown->countDownText->text, "3");
  EXPECT_TRUE(Timer::stopTime);
  r.ToGo();
  EXPECT_EQ(r.countDown->countDownText->text, "GO");
  EXPECT_FALSE(Timer::stopTime);
  // "GO" appears as the value drops through 1. After 1.9 s it stands near -0.9 and the word is
  // still up; 0.2 s more takes it to about -1.1, past the end of the window.
  EXPECT_NEAR(r.countDown->countdownValue, 1, 0.05);
  r.world.Seconds(1.9, 0.02);
  EXPECT_EQ(r.countDown->countDownText->text, "GO");
  r.world.Seconds(0.2, 0.02);
  EXPECT_EQ(r.countDown->countDownText->text, "");
  // Leaving the window does three things together: the text is emptied, the state flag falls and
  // the value is wound back to 3.99, ready for another count.
  EXPECT_FALSE(CountDown::countDownState);
  EXPECT_FLOAT_EQ(r.countDown->countdownValue, 3.99f);
}

TEST(RaceTimer, ADuplicateLevelRunsOnItsOwnGoldTime) {
  RaceWorld r(60, true, 66);
  // One frame is enough to take the gold time from the level. The time left is still exactly 66
  // because the clock does not run before "GO".
  r.world.Frames(1);
  EXPECT_EQ(r.timer->goldTime, 66);
  EXPECT_FLOAT_EQ(Timer::timeTillGameOver, 66);
}

TEST(RaceTimer, BlinksUnderFiveSecondsAndEndsTheRaceWhenTheGoldTimeRunsOut) {
  RaceWorld r(8);
  r.ToGo();
  // With 8 s of gold time, 2.5 s of racing leaves about 5.5 s, just above the blink limit of five.
  r.world.Seconds(2.5, 0.02);
  EXPECT_FALSE(r.timer->blinking);
  r.world.Seconds(1.0, 0.02);  // 4.5 s left
  EXPECT_TRUE(r.timer->blinking);
  // This runs to about 8.5 s, beyond the 8 s allowed, so the exact zero below shows that the time
  // left is held at zero and does not go negative.
  r.world.Seconds(5.0, 0.02);
  EXPECT_TRUE(r.timer->gameOver);
  EXPECT_FALSE(r.timer->goldCountdown);
  EXPECT_FLOAT_EQ(Timer::timeTillGameOver, 0);
  EXPECT_EQ(eng::Time::timeScale, 1) << "no results panel in this scene to stop time";
}

TEST(RaceTimer, APenaltyWithUnderFiveSecondsLeftEndsTheRaceAtTheNextFrame) {
  RaceWorld r(10);
  r.ToGo();
  r.world.Seconds(6.0, 0.02);  // 4 s left
  // A penalty adds 5 s to the race time: 6 s driven becomes 11, more than the 10 s of gold time,
  // although 4 s were left before it.
  r.timer->AddPenalty();
  r.world.Frames(1);
  EXPECT_NEAR(Timer::raceTime, 6 + 5, 0.1);
  // The penalty is visible in the race time after one frame; the end of the race is asked for only
  // after a second one.
  r.world.Frames(1);
  EXPECT_TRUE(r.timer->gameOver);
  EXPECT_NE(r.clock->text.find("-00:05:000"), std::string::npos) << r.clock->text;
}

TEST(RaceTimer, ThePausedClockStandsStill) {
  RaceWorld r(60);
  r.ToGo();
  r.timer->SetPaused(true);
  // Read after pausing, so the two seconds that follow must not change it at all.
  const float before = Timer::timeTillGameOver;
  r.world.Seconds(2.0, 0.02);
  EXPECT_FLOAT_EQ(Timer::timeTillGameOver, before);
}

TEST(RaceTimer, TheClockFaceIsMinutesSecondsMilliseconds) {
  EXPECT_EQ(Timer::Format(0), "00:00:000");
  // 65.25 s is 1 minute, 5 seconds and 250 milliseconds. A quarter is exact in binary, so rounding
  // cannot turn the last field into 249.
  EXPECT_EQ(Timer::Format(65.25f), "01:05:250");
  EXPECT_EQ(Timer::Format(-3), "00:00:000");
}

// The first argument is the direction to the target, the second the heading it is measured from.
// Only the direction counts, not the length of 10, and height is ignored, so a target straight
// above leaves nothing to measure and gives 0.
TEST(RaceArrow, PointsLeftWithAPositiveAngleAndRightWithANegativeOne) {
  const eng::Vector3 north(0, 0, 1);
  EXPECT_NEAR(CheckPointArrow::ArrowAngle({0, 0, 10}, north), 0, 1e-4);
  EXPECT_NEAR(CheckPointArrow::ArrowAngle({10, 0, 0}, north), -90, 1e-3);  // to the right
  EXPECT_NEAR(CheckPointArrow::ArrowAngle({-10, 0, 0}, north), 90, 1e-3);
  EXPECT_NEAR(CheckPointArrow::ArrowAngle({0, 5, 0}, north), 0, 1e-4) << "straight above: no direction";
}

TEST(RaceFinish, OpensTheResultOnlyInsideTheGoldTimeAndMovesTheLevelOn) {
  for (bool late : {false, true}) {
    RaceWorld r(10);
    auto* panel = Make<FinishPanel>("FinishPanel");
    GameObject* result = GameObject::Create("Result");
    // Hidden beforehand, so that finding it active later can only mean the finish opened it.
    result->SetActive(false);
    panel->finishPanel = result;
    auto* manager = Make<CheckPointManager>("Gates");
    GameObject* lastGate = GameObject::Create("LastGate");
    manager->checkPoints = {lastGate};
    // The line is handed neither the panel nor the gates, so both must already be in the scene
    // when Finish is called.
    auto* line = Make<FinishLine>("Finish");
    r.ToGo();
    // 11 s is past the 10 s of gold time, so the late pass crosses the line with the race already
    // lost.
    if (late) r.world.Seconds(11, 0.02);
    line->Finish();
    // Stopping the clock and hiding the last gate happen in both passes. The panel, the next
    // level, the trophy and the reward flag depend on being in time.
    EXPECT_TRUE(Timer::stopTime);
    EXPECT_FALSE(lastGate->activeSelf());
    EXPECT_EQ(result->activeSelf(), !late) << late;
    EXPECT_EQ(keys::levelID.Get(), late ? 0 : 1);
    EXPECT_EQ(keys::Tasks_Trophies.Get(), late ? 0 : 1);
    EXPECT_EQ(FinishPanel::needReward, !late);
  }
}

TEST(RaceGates, ShowOneAtATimeInOrderAndArmTheirWrongWayTrigger) {
  eng::testing::ScopedWorld world;
  auto* manager = Make<CheckPointManager>("Gates");
  std::vector<GameObject*> gates, wrongWays;
  for (int i = 0; i < 3; ++i) {
    GameObject* ww = GameObject::Create("WrongWay");
    ww->SetActive(false);
    wrongWays.push_back(ww);
    GameObject* g = GameObject::Create("Gate");
    // The gate is switched off before its CheckPoint is added, so the wrong-way trigger stays off
    // until the gate is really shown.
    g->SetActive(false);
    g->AddComponent<CheckPoint>()->triggerToEnable = ww;
    gates.push_back(g);
    manager->checkPoints.push_back(g);
  }
  // The first gate is shown by hand, because the manager's call moves on to the next one and never
  // opens the first here.
  gates[0]->SetActive(true);
  EXPECT_TRUE(wrongWays[0]->activeSelf());
  manager->ActivateNextCheckpoint();
  EXPECT_FALSE(gates[0]->activeSelf());
  EXPECT_TRUE(gates[1]->activeSelf());
  EXPECT_TRUE(wrongWays[1]->activeSelf());
  // The index goes from 1 to 2 and then to 3, which hides the last gate. The third call finds no
  // gate left and leaves it at 3, the number of gates.
  manager->ActivateNextCheckpoint();
  manager->ActivateNextCheckpoint();
  manager->ActivateNextCheckpoint();  // past the last gate: nothing more
  EXPECT_EQ(manager->currentCheckpoint, 3);
  for (GameObject* g : gates) EXPECT_FALSE(g->activeSelf());
}

TEST(RacePause, OffersSavedGamesOnlyToAPlayerWhoRefusedSignIn) {
  for (int refused : {0, 1}) {
    eng::testing::ScopedWorld world;
    eng::PlayerPrefs::DeleteAll();
    keys::RefusedAuthentication.Set(refused);
    auto* menu = Make<PauseMenu>("Pause");
    menu->pauseMenuUI = GameObject::Create("PauseUI");
    menu->savedGamesButton = GameObject::Create("SavedGames");
    menu->Pause();
    EXPECT_EQ(eng::Time::timeScale, 0);
    EXPECT_TRUE(PauseMenu::gameIsPaused);
    EXPECT_EQ(menu->savedGamesButton->activeSelf(), refused == 1);
    menu->Resume();  // outside the open world the clock runs again
    EXPECT_EQ(eng::Time::timeScale, 1);
    EXPECT_FALSE(menu->pauseMenuUI->activeSelf());
  }
}

TEST(RaceLevel, AStoredLevelPastTheCatalogueFallsBackToTheLastOne) {
  eng::testing::ScopedWorld world;
  eng::PlayerPrefs::DeleteAll();
  Make<ContentManager>("ContentManager", [](ContentManager& c) { c.levels.resize(3); });
  // Three levels make 0 to 2 the valid range. A negative number is treated like one too large: -5,
  // 3 and 1000 all give entry 2. Comparing addresses shows that the catalogue's own entry is
  // returned, not a copy.
  for (int stored : {-5, 3, 1000}) {
    keys::levelID.Set(stored);
    EXPECT_EQ(LevelManager::CurrentLevel(), &ContentManager::obj->levels[2]) << stored;
  }
  keys::levelID.Set(1);
  EXPECT_EQ(LevelManager::CurrentLevel(), &ContentManager::obj->levels[1]);
}

TEST(RaceResults, ThePointsPopupShowsOnlyWhatWasEarnedAndTheDifferenceGoesAfterTwoSeconds) {
  eng::testing::ScopedWorld world;
  for (int earned : {0, 250}) {
    // Set before the popup is made, since the popup reads the points while being built and then
    // zeroes them, so the same points are not shown twice.
    FinishPanel::earnedPoints = earned;
    GameObject* content = GameObject::Create("Content");
    content->SetActive(false);
    auto* popup = Make<EarnedPointsPopup>("Popup", [&](EarnedPointsPopup& p) {
      p.text = GameObject::Create("Text")->AddComponent<eng::Text>();
      p.content = content;
    });
    EXPECT_EQ(popup->gameObject()->activeSelf(), earned != 0);
    EXPECT_EQ(content->activeSelf(), earned != 0);
    EXPECT_EQ(FinishPanel::earnedPoints, 0);
    if (earned) EXPECT_NE(popup->text->text.find("250"), std::string::npos);
  }
  auto* diff = Make<PointsDifference>("Difference");
  // The two waits bracket the limit: still shown at 1.9 s, gone at 2.1 s.
  world.Seconds(1.9);
  EXPECT_TRUE(diff->gameObject()->activeSelf());
  world.Seconds(0.2);
  EXPECT_FALSE(diff->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(diff->transform()->localScale().x, 0) << "back to its hidden pose";
}

}  // namespace
}  // namespace offroad
