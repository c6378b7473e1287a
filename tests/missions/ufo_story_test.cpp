// The UFO story: the chase's rules (the distance shown, losing it and trying
// again, the UFO that waits from the third try, the crash at the path's
// end) and the last cut-scene's wait for the night.
#include <gtest/gtest.h>

#include <string>

#include "missions/cut_scene4_controller.h"
#include "missions/ufo_controller.h"
#include "platform/anim/animator.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/make_component.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "player_car/police_lights.h"
#include "player_car/spawn_car.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "world/game_time.h"

namespace offroad {
namespace {

// A chase along z: the UFO flies from 0 to 100 m in `legSeconds` per leg over
// two legs; the car stands where a test puts it.
struct Chase {
  // The cleared preferences and the stored count go in first and the controller is switched on
  // last, so the chase starts with its fields, slider and count in place. Each test builds its own
  // Chase, which keeps one run's saved tries out of the next.
  explicit Chase(int storedCount, float legSeconds = 10) {
    eng::PlayerPrefs::DeleteAll();
    car = eng::GameObject::Create("PlayerCar");
    car->AddComponent<PoliceLights>();
    eng::testing::Make<SpawnCar>("SpawnCar", [&](SpawnCar& s) { s.createdCar = car; });
    mgr = eng::testing::Make<MainGameManager>("MainGameManager");
    cutscene2 = eng::GameObject::Create("Cutscene2");
    // Starts disabled inside an inactive object, so the crash test can tell that the crash turned
    // on both.
    cutscene2->AddComponent<eng::Animator>()->SetEnabled(false);
    cutscene2->SetActive(false);
    mgr->cutscene2 = cutscene2;
    tryAgain = eng::GameObject::Create("TryAgain");
    tryAgain->SetActive(false);
    eng::GameObject* sliderObject = eng::GameObject::Create("Slider");
    sliderObject->AddComponent<eng::RectTransform>();
    slider = sliderObject->AddComponent<eng::Slider>();
    // Above every distance the tests use, so a reading such as 150 is not clamped by the slider's
    // range.
    slider->maxValue = 500;
    sliderObject->SetActive(false);
    eng::GameObject* textObject = eng::GameObject::Create("Text");
    textObject->AddComponent<eng::RectTransform>();
    text = textObject->AddComponent<eng::Text>();
    chaseObject = eng::GameObject::Create("UfoController");
    chaseObject->SetActive(false);
    ufo = eng::GameObject::Create("UFO");
    ufo->transform()->SetParent(chaseObject->transform(), false);
    chase = chaseObject->AddComponent<UfoController>();
    chase->UFO = ufo;
    chase->ufoElement = ufo->transform();
    // Each waypoint is paired with a duration of the same index. With legs of 0.5 s the flight
    // takes 1 s, or 50 fixed steps of 0.02 s.
    chase->pathpoints = {{0, 0, 50}, {0, 0, 100}};
    chase->timeForPathPoints = {legSeconds, legSeconds};
    chase->tryAgainPursuit = tryAgain;
    chase->ufoDistanceSlider = slider;
    chase->distanceText = text;
    // A count of 0 leaves the key absent, as it is for a player who has never lost the UFO. It
    // must be written before the object is activated.
    if (storedCount > 0) keys::PursuitCount.Set(storedCount);
    chaseObject->SetActive(true);
  }
  void CarAt(float z) { car->transform()->SetPosition({0, 0, z}); }
  float Ahead() const { return ufo->transform()->position().z - car->transform()->position().z; }
  void Frames(int n) { sw.Frames(n); }  // fixed steps of 0.02 s

  // As a member it is set up before the constructor body runs, so there is a world for the objects
  // to be created in. The pointers below only refer to those objects.
  eng::testing::ScopedWorld sw;
  eng::GameObject* car = nullptr;
  MainGameManager* mgr = nullptr;
  eng::GameObject* cutscene2 = nullptr;
  eng::GameObject* tryAgain = nullptr;
  eng::Slider* slider = nullptr;
  eng::Text* text = nullptr;
  eng::GameObject* chaseObject = nullptr;
  eng::GameObject* ufo = nullptr;
  UfoController* chase = nullptr;
};

TEST(UfoChase, TheDistanceIsShownAsWholeMetresWithThePivotSwitchingAtAHundred) {
  // 99.9 must read 99, so the text cuts the fraction off instead of rounding. Exactly 100 already
  // takes the pivot of the longer numbers, so the switch includes 100 itself.
  struct Row {
    float d;
    const char* text;
    float pivotX;
  } rows[] = {{99.9f, "99 m", 0}, {100, "100 m", 1}, {12.3f, "12 m", 0}, {150, "150 m", 1}};
  for (const Row& r : rows) {
    Chase c(0);
    c.Frames(2);
    // The flight has not been started, so the UFO still stands at z 0 and a car at -d is exactly d
    // metres behind it.
    c.CarAt(-r.d);
    c.Frames(1);
    EXPECT_NEAR(c.slider->value(), r.d, 1e-3) << r.d;
    EXPECT_EQ(c.text->text, r.text);
    EXPECT_FLOAT_EQ(c.text->GetComponent<eng::RectTransform>()->pivot.x, r.pivotX) << r.d;
  }
}

TEST(UfoChase, ThePoliceLightBarGoesOnAndTheSliderShows) {
  Chase c(0);
  // The fixture created the slider inactive, so finding it active before any frame has run shows
  // that switching the chase on revealed it.
  EXPECT_TRUE(c.slider->gameObject()->activeSelf());
  c.Frames(2);
  EXPECT_TRUE(c.car->GetComponent<PoliceLights>()->lightsOn);
}

TEST(UfoChase, LosingItBeforeThePathsEndCountsOneTryOnceAndOffersAnother) {
  Chase c(0);
  c.Frames(2);
  c.chase->FlyBabyFly();
  // One step after take-off the UFO is still close to z 0, which puts the car just over 200 m
  // behind.
  c.CarAt(-201);
  c.Frames(1);
  EXPECT_TRUE(c.tryAgain->activeSelf());
  EXPECT_EQ(keys::PursuitCount.Get(), 1);
  EXPECT_TRUE(c.chase->ufoFlyedAway);
  // The saved key already holds 1 while the running chase keeps the count it started with, so
  // losing the UFO cannot change the waiting rule halfway through.
  EXPECT_EQ(c.chase->pursuitCount, 0) << "the new count is read by the next chase";
  // The car stays out of range for these frames. If the loss were handled again, the key would
  // pass 1.
  c.tryAgain->SetActive(false);
  c.Frames(5);
  EXPECT_EQ(keys::PursuitCount.Get(), 1) << "once per chase";
}

TEST(UfoChase, OnTheFirstTwoTriesTheUfoNeverWaitsFromTheThirdItWaitsBeyond190AndGoesOnWithin180) {
  // The stored number counts failed tries, so 2 means the third try is running and is the first
  // row where the UFO waits.
  struct Row {
    int stored;
    bool waits;
  } rows[] = {{0, false}, {1, false}, {2, true}, {5, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.stored);
    // Legs of 100 s keep the UFO near its start, so a car at -195 stays beyond the 190 m that
    // makes it wait but short of the 200 m that loses it.
    Chase c(r.stored, 100);
    c.Frames(2);
    c.chase->FlyBabyFly();
    c.CarAt(-195);
    c.Frames(1);
    EXPECT_EQ(c.chase->pausedUFO, r.waits);
    const float z = c.ufo->transform()->position().z;
    c.Frames(10);
    // The comparison is exact on purpose: a waiting UFO must not move at all, and in the other
    // rows ten frames must have moved it.
    EXPECT_EQ(c.ufo->transform()->position().z == z, r.waits) << "a waiting UFO stands still";
    if (!r.waits) continue;
    c.CarAt(z - 185);  // inside the band: it keeps waiting
    c.Frames(3);
    EXPECT_TRUE(c.chase->pausedUFO);
    // Waiting begins beyond 190 m and ends within 180 m. Between the two the current state is
    // kept, so 185 changed nothing and 179 releases the UFO.
    c.CarAt(z - 179);
    c.Frames(1);
    EXPECT_FALSE(c.chase->pausedUFO);
    c.Frames(5);
    EXPECT_GT(c.ufo->transform()->position().z, z);
  }
}

TEST(UfoChase, AtThePathsEndNothingHappensBetween100And200ThenCloserCrashes) {
  Chase c(0, 0.5f);
  c.Frames(2);
  c.chase->FlyBabyFly();
  c.CarAt(-50);  // keeps up while it flies, 150 m behind at the end
  // 80 steps are 1.6 s, past the 1 s flight. The gap grows from 50 to 150 m on the way and never
  // reaches the 200 m that would end the chase early.
  c.Frames(80);
  ASSERT_TRUE(c.chase->checkIfNeedCrash);
  c.CarAt(100 - 150);
  c.Frames(5);
  EXPECT_TRUE(c.chaseObject->activeSelf());
  EXPECT_FALSE(c.tryAgain->activeSelf());
  EXPECT_FALSE(c.cutscene2->activeSelf());
  // 99 m from the path's end is just inside the crash distance, and a single frame is enough to
  // trigger it.
  c.CarAt(100 - 99);
  c.Frames(1);
  EXPECT_FALSE(c.chaseObject->activeSelf());
  EXPECT_FALSE(c.ufo->activeSelf());
  EXPECT_TRUE(c.cutscene2->activeSelf());
  EXPECT_TRUE(c.cutscene2->GetComponent<eng::Animator>()->enabled());
  EXPECT_FALSE(c.slider->gameObject()->activeSelf());
}

TEST(UfoChase, LosingItAfterThePathsEndOffersAnotherTryWithoutCountingIt) {
  Chase c(0, 0.5f);
  c.Frames(2);
  c.chase->FlyBabyFly();
  c.CarAt(-50);
  c.Frames(80);
  ASSERT_TRUE(c.chase->checkIfNeedCrash);
  // The car is 201 m from the path's end, so the UFO is lost, but the path is finished and the
  // saved count must stay at 0.
  c.CarAt(100 - 201);
  c.Frames(1);
  EXPECT_TRUE(c.tryAgain->activeSelf());
  EXPECT_EQ(keys::PursuitCount.Get(), 0);
}

struct Finale {
  explicit Finale(float timeOfDay) {
    // The clock is made before the scene is activated, because the tests read gameTimeTween
    // straight after construction, before any frame has run.
    clock = eng::testing::Make<GameTime>("GameTime", [&](GameTime& g) { g._timeOfDay = timeOfDay; });
    scene = eng::GameObject::Create("Cutscene4");
    scene->SetActive(false);
    animator = scene->AddComponent<eng::Animator>();
    cs = scene->AddComponent<CutScene4Controller>();
    cs->cutScene4Animator = animator;
    scene->SetActive(true);
  }
  eng::testing::ScopedWorld sw;
  GameTime* clock = nullptr;
  eng::GameObject* scene = nullptr;
  eng::Animator* animator = nullptr;
  CutScene4Controller* cs = nullptr;
};

TEST(UfoFinale, ByDayTheClockRunsOnToTheEveningOverFourSecondsBeforeTheIntroAtNightItStartsAtOnce) {
  {
    Finale f(500);
    EXPECT_TRUE(f.cs->gameTimeTween);
    // Halfway through, an even run from 500 to 750 would read 625. The wide bounds check that the
    // clock is on its way without fixing the shape of the easing.
    f.sw.Seconds(2);
    EXPECT_GT(f.clock->_timeOfDay, 560);
    EXPECT_LT(f.clock->_timeOfDay, 690);
    f.sw.Seconds(2.2);
    EXPECT_NEAR(f.clock->_timeOfDay, 750, 5);
    EXPECT_FALSE(f.cs->gameTimeTween);
  }
  // 700 is below the 750 that the day run ends on and still counts as night. 100 covers the small
  // hours at the low end of the clock.
  for (float night : {700.0f, 100.0f}) {
    Finale f(night);
    EXPECT_FALSE(f.cs->gameTimeTween) << night;
  }
}

}  // namespace
}  // namespace offroad
