// Mission points, the accept panel, the completion chain, cargo and the tank
// panels, on the small table built in code.
#include <gtest/gtest.h>

#include "missions/mission_info.h"
#include "missions/mission_completed.h"
#include "missions/mission_panels.h"
#include "missions/fill_tank_panel.h"
#include "missions_fixture.h"
#include "ownership/toy_received_panel.h"
#include "platform/core/time.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "missions/box_controller.h"
#include "missions/mission_check_point.h"
#include "missions/mission_destination.h"
#include "missions/mission_start_point.h"

namespace offroad {
namespace {

using testing::MissionSpec;
using testing::MissionsWorld;

// The car is posed at a speed, enters the first check point and runs one frame. A pass shows up as
// mission 3's LastCheckPointOnMission key existing. 1.0 and 1.01 sit on either side of the limit,
// so the comparison has to include 1.0 itself.
TEST(MissionPoints, ACheckPointPassesWhenTheCarStandsAtOrBelowOneMetrePerSecond) {
  for (auto [speed, passes] : {std::pair{1.0f, true}, {1.01f, false}, {0.0f, true}}) {
    auto rows = testing::Rows(4);
    rows[3].checkPoints = 2;
    MissionsWorld w(rows);
    w.mc->InitializeMission(3);
    w.DriveInto<MissionCheckPoint>(w.M(3).checkPoints[0].get(), speed);
    EXPECT_EQ(keys::LastCheckPointOnMission.Exists(3), passes) << speed;
  }
}

// The car has two colliders, so the point has to count them: both enter, one leaves, and the car
// is still inside. Payment waits for the stop, and the flag clears when the second collider goes.
TEST(MissionPoints, AStoppedCarFiresAPointOnceAndLeavesWithItsLastCollider) {
  auto rows = testing::Rows(4);
  rows[3] = MissionSpec{.coins = 100};
  MissionsWorld w(rows);
  keys::TutorialPassed.Set();
  w.mc->activeMissionsIds = {3};
  w.mc->UpdateAllStartPoints();
  auto* dest = w.M(3).destinationPoint->GetComponent<MissionDestination>();
  w.vc->forwardVelocity = 5;
  dest->OnTriggerEnter(w.carCollider);
  dest->OnTriggerEnter(w.carCollider2);
  dest->OnTriggerExit(w.carCollider);  // one collider still inside
  EXPECT_TRUE(dest->enteredCollider);
  // Read before the car stops, so the difference below is the payout alone and not the balance the
  // store began with.
  const int coins = keys::PlayerCoinsAmount.Get();
  w.vc->forwardVelocity = 0;
  // Three frames at rest: the reward of 100 is paid doubled, as 200. Paying on each frame would
  // give 600.
  w.world.Frames(3);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get() - coins, 200);
  dest->OnTriggerExit(w.carCollider2);
  EXPECT_FALSE(dest->enteredCollider);
}

// Active cargo and the offer's cargo share the trunk of 2. Needing 1 gives 1 + 1 = 2, which fits;
// needing 2 gives 1 + 2 = 3, which does not. What is hidden is the map indicator, while the start
// point itself stays active.
TEST(MissionPoints, TheTrunkCheckHidesAnOfferThatDoesNotFit) {
  // The car takes 2 boxes; an active mission takes 1.
  for (auto [need, visible] : {std::pair{1, true}, {2, false}}) {
    auto rows = testing::Rows(5);
    rows[3].boxes = 1;
    rows[4].boxes = need;
    MissionsWorld w(rows, 2);
    // The key and the active list are both in place before UpdateAllStartPoints, and the assertion
    // after it confirms that mission 4 is on offer before its indicator is examined.
    keys::MissionToActivate.Set(4);
    w.mc->activeMissionsIds = {3};
    w.mc->UpdateAllStartPoints();
    ASSERT_TRUE(w.StartShown(4));
    // The indicator is examined after a frame has run, not straight after the update.
    w.world.Frames(1);
    auto* indicator = w.M(4).startPoint->transform()->Find("MapIndicator");
    EXPECT_EQ(indicator->gameObject()->activeSelf(), visible) << need;
    EXPECT_TRUE(w.StartShown(4)) << "the point stays, so the panel still opens";
  }
}

// Mission 5 is put on offer through the key, as in the trunk test, but mission 4 is active for the
// Police. Here the start point itself goes inactive, so the panel cannot be opened by driving in,
// unlike an offer that lacks trunk space.
TEST(MissionPoints, AnActivePoliceMissionHidesOrdinaryOffers) {
  auto rows = testing::Rows(6);
  rows[4].employer = Employer::Police;
  MissionsWorld w(rows);
  keys::MissionToActivate.Set(5);
  w.mc->activeMissionsIds = {3, 4};
  w.mc->UpdateAllStartPoints();
  w.world.Frames(1);
  EXPECT_FALSE(w.StartShown(5));
}

// Wires up the objects the gate checks look at and registers the panel with the manager, which is
// how a start point reaches it. The reward texts stay unset, so a test that reads one has to
// supply it.
MissionInfo* MakeInfoPanel(MissionsWorld& w) {
  auto* panel = w.Add<MissionInfo>("MissionInfo");
  auto mk = [](const char* n) { return eng::GameObject::Create(n); };
  panel->acceptTaskButton = mk("Accept");
  panel->notEnoughSpaceWarning = mk("NoSpace");
  panel->levelInfo = mk("LevelInfo");
  panel->levelTooLow = mk("LevelTooLow");
  panel->minimumLevel = mk("MinimumLevel")->AddComponent<eng::Text>();
  // Switched off once its fields are filled, so that a later SetActive(true) is a real change of
  // state and the panel opens with everything wired.
  panel->gameObject()->SetActive(false);
  w.mgr->missionInfoPanel = panel;
  return panel;
}

TEST(MissionPanels, TheAcceptPanelGatesOnSpaceFirstThenOnLevelForCarServiceJobs) {
  struct Case {
    Employer employer;
    int need;
    int level;
    bool accept, noSpace, levelTooLow;
    const char* minimum;
  };
  // With a trunk of 2, a need of 3 shows the space warning and nothing else. For the car service,
  // currentLevel 2 is refused and 3 accepted while the text reads 4: the number shown is one above
  // the stored level that opens the gate.
  const Case cases[] = {
      {Employer::Office, 1, 0, true, false, false, "0"},
      {Employer::Office, 3, 0, false, true, false, "0"},
      {Employer::CarService, 1, 2, false, false, true, "4"},
      {Employer::CarService, 1, 3, true, false, false, "4"},
      {Employer::CarService, 3, 0, false, true, false, "4"},  // the level gate is not reached
  };
  for (const Case& c : cases) {
    auto rows = testing::Rows(4);
    rows[3].employer = c.employer;
    rows[3].boxes = c.need;
    MissionsWorld w(rows, 2);
    // Set after the world is built, because the constructor creates the controller and runs the
    // frame in which it takes its singleton.
    PlayerLevelController::obj->currentLevel = c.level;
    MissionInfo* panel = MakeInfoPanel(w);
    // The id goes in before activation, since the panel picks its mission and decides its buttons
    // while being switched on.
    panel->missionId = 3;
    panel->gameObject()->SetActive(true);
    EXPECT_EQ(panel->acceptTaskButton->activeSelf(), c.accept);
    EXPECT_EQ(panel->notEnoughSpaceWarning->activeSelf(), c.noSpace);
    EXPECT_EQ(panel->levelTooLow->activeSelf(), c.levelTooLow);
    EXPECT_EQ(panel->minimumLevel->text, c.minimum);
  }
}

TEST(MissionPanels, DrivingIntoAStartPointOpensThePanelWithDoubledRewards) {
  auto rows = testing::Rows(4);
  rows[3] = MissionSpec{.coins = 120, .gems = 3, .xp = 30};
  MissionsWorld w(rows);
  MissionInfo* panel = MakeInfoPanel(w);
  panel->coinsReward = eng::GameObject::Create("Coins")->AddComponent<eng::Text>();
  keys::MissionToActivate.Set(3);
  // Mission 1 is already running, so the final list {1, 3} also shows that accepting adds to the
  // active missions instead of replacing them.
  w.mc->activeMissionsIds = {1};
  w.mc->UpdateAllStartPoints();
  auto* start = w.M(3).startPoint->GetComponent<MissionStartPoint>();
  start->OnTriggerEnter(w.carCollider);
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  EXPECT_EQ(panel->missionId, 3);
  EXPECT_EQ(panel->coinsReward->text, "240");
  // Leaving closes the panel, so the car has to enter again before the mission is accepted.
  start->OnTriggerExit(w.carCollider);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
  // Accepting starts the mission once.
  start->OnTriggerEnter(w.carCollider);
  panel->AcceptMission();
  // A second press must change nothing; otherwise the list would end as {1, 3, 3}.
  panel->AcceptMission();
  EXPECT_EQ(w.mc->activeMissionsIds, (std::vector<int>{1, 3}));
}

// MissionCompletedNotification decides what follows the notice, and AnimationEnded hides the
// notice and opens that panel after a short delay, covered here by 0.2 seconds. The two rounds
// share one notice: mission 1 leads to the tutorial panel, mission 3 to the toy.
TEST(MissionPanels, AfterTheNoticeTheTutorialPanelThenTheToyUnlessALevelUpComesFirst) {
  auto rows = testing::Rows(4);
  rows[3] = MissionSpec{.toyId = 2};
  MissionsWorld w(rows);
  auto* notice = w.Add<MissionCompleted>("Notice");
  w.mgr->missionCompletedPanel = notice;
  w.mgr->introTutorialPanel4 = eng::GameObject::Create("Intro4");
  w.mgr->introTutorialPanel4->SetActive(false);
  // The notice's own plate, and the picture that shows the toy won.
  w.mgr->toyReceivedPanel = eng::GameObject::Create("Toy");
  auto* plate = w.mgr->toyReceivedPanel->AddComponent<eng::Image>();
  eng::GameObject* picture = eng::GameObject::Create("ToyImage", w.mgr->toyReceivedPanel->transform());
  w.mgr->toyReceivedPanel->AddComponent<ToyReceivedPanel>()->toyImage = picture->AddComponent<eng::Image>();
  w.mgr->toyReceivedPanel->SetActive(false);
  // toyId indexes interiorToys directly, so toy 2 needs at least three entries.
  ContentManager::obj->interiorToys.resize(3);
  ContentManager::obj->interiorToys[2].toySprite = std::make_shared<eng::Sprite>();
  w.mc->MissionCompletedNotification(1, true);  // mission 1 chains to the intro panel
  EXPECT_EQ(notice->nextTutorialPanel.get(), w.mgr->introTutorialPanel4.get());
  notice->AnimationEnded();
  w.world.Seconds(0.2);
  EXPECT_TRUE(w.mgr->introTutorialPanel4->activeSelf());
  EXPECT_FALSE(notice->gameObject()->activeSelf());

  // The first round left the notice inactive, so it is shown again before the second.
  notice->gameObject()->SetActive(true);
  w.mc->MissionCompletedNotification(3, true);
  EXPECT_TRUE(w.mc->needToyReward);
  notice->AnimationEnded();
  w.world.Seconds(0.2);
  EXPECT_TRUE(w.mgr->toyReceivedPanel->activeSelf());
  // Showing the toy uses up the pending flag, so the same reward is not shown again after a later
  // notice.
  EXPECT_FALSE(w.mc->needToyReward);
  EXPECT_EQ(picture->GetComponent<eng::Image>()->sprite, ContentManager::obj->interiorToys[2].toySprite);
  EXPECT_EQ(plate->sprite, nullptr) << "the plate keeps its own look";
}

// The fixture's catalogue has no toys, so id 40 is past its end and must be rejected before it is
// used as an index. The pending reward is set by hand, and the panel is asked for directly,
// without going through a notice.
TEST(MissionPanels, AToyOutsideTheCatalogueSkipsThePanel) {
  auto rows = testing::Rows(4);
  rows[3] = MissionSpec{.toyId = 40};
  MissionsWorld w(rows);
  w.mgr->toyReceivedPanel = eng::GameObject::Create("Toy");
  w.mgr->toyReceivedPanel->SetActive(false);
  w.mc->needToyReward = true;
  w.mc->missionIdToyReward = 3;
  ShowToyReceived(40);
  EXPECT_FALSE(w.mgr->toyReceivedPanel->activeSelf());
}

// Coming back to the wreck hunt puts the pieces already found back in the
// car, from the game's own templates: one per checkpoint passed, all three
// after the last. The UFO haul's crate comes back only once its checkpoint
// loaded it, so the checkpoint never loads a second one.
TEST(Cargo, StoryCargoIsRestoredAsFarAsItsCheckpointsWent) {
  // progress is the value stored in LastCheckPointOnMission, and loaded lists the expected cargo
  // in slot order. For mission 66 the count is progress + 1, up to three: progress 1 gives pieces
  // 0 and 1.
  struct Case {
    int mission, progress;
    std::vector<std::string> loaded;
  } cases[] = {
      {66, 0, {"WreckPiece0"}},
      {66, 1, {"WreckPiece0", "WreckPiece1"}},
      {66, 2, {"WreckPiece0", "WreckPiece1", "WreckPiece2"}},
      {65, 1, {}},
      {65, 2, {"UFO"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mission " + std::to_string(c.mission) + " at " + std::to_string(c.progress));
    // Ids 65 and 66 lie beyond this two-row table, so restoring cargo must work from the id and
    // the key without indexing the missions.
    MissionsWorld w(testing::Rows(2));
    eng::Assets::SetRoot(OFFROAD_SOURCE_DIR "/assets");
    w.mc->activeMissionsIds = {c.mission};
    keys::LastCheckPointOnMission.Set(c.mission, c.progress);
    // The asset root, active list and progress key must all be set by now: the controller restores
    // cargo while it is being added, and the slots are checked with no frame in between.
    auto* boxes = w.Add<BoxesController>("Boxes", [](BoxesController& b) {
      for (int i = 0; i < 3; ++i) {
        auto* slot = eng::GameObject::Create("Slot" + std::to_string(i));
        b.boxes.push_back(slot->AddComponent<BoxController>());
      }
    });
    for (size_t i = 0; i < 3; ++i) {
      auto& box = boxes->boxes[i]->instantiatedBox;
      if (i < c.loaded.size()) {
        ASSERT_TRUE(box) << "slot " << i;
        EXPECT_NE(box->name.find(c.loaded[i]), std::string::npos) << box->name;
        EXPECT_EQ(boxes->boxes[i]->employer, Employer::Police);
      } else {
        EXPECT_FALSE(box) << "slot " << i;
      }
    }
  }
}

TEST(Cargo, BoxesFillFreeSlotsAndLeaveByEmployer) {
  MissionsWorld w(testing::Rows(2));
  auto* boxes = w.Add<BoxesController>("Boxes", [](BoxesController& b) {
    for (int i = 0; i < 3; ++i) {
      auto* slot = eng::GameObject::Create("Slot" + std::to_string(i));
      b.boxes.push_back(slot->AddComponent<BoxController>());
    }
  });
  // No box templates exist here: slots are taken but stay empty, so count by
  // the slot's employer.
  boxes->ActivateBoxes(2, Employer::Harbor, "");
  // Harbor took slots 0 and 1. Slot 2 is given to another employer by hand, to show that unloading
  // Harbor leaves it alone.
  boxes->boxes[2]->employer = Employer::Farmer;
  EXPECT_TRUE(boxes->boxesActivated);
  boxes->DeactivateBoxes(Employer::Harbor);
  // The flag drops although slot 2 is still active, so it does not mean that all slots are free.
  EXPECT_FALSE(boxes->boxesActivated);
  EXPECT_FALSE(boxes->boxes[0]->gameObject()->activeSelf());
  EXPECT_TRUE(boxes->boxes[2]->gameObject()->activeSelf());

  struct Case {
    std::string explicitName;
    Employer employer;
    std::string custom;
    std::string expected;
  };
  // The name is resolved in order: an explicit name wins, then the slot's custom name for Harbor,
  // then the employer's default. Vinnie has no box of his own here and falls back to OfficeBox.
  for (const Case& c : {Case{"Piano", Employer::Harbor, "Crate", "Piano"}, Case{"", Employer::Harbor, "Crate", "Crate"},
                        Case{"", Employer::Harbor, "", "HarborBox"}, Case{"", Employer::Vinnie, "", "OfficeBox"},
                        Case{"", Employer::SantaClaus, "", "ChristmasBox"}}) {
    BoxController* slot = boxes->boxes[1].get();
    slot->customHarborBoxTemplateName = c.custom;
    EXPECT_EQ(BoxController::GetResolvedBoxResourceName(c.explicitName, c.employer, slot), c.expected);
  }
}

// A range of 10 at 7 per second takes about 1.43 seconds. The test looks 0.05 seconds before that
// and 0.05 after, then waits 2.05 more to get past the two-second delay before closing.
TEST(TankPanels, FillingTakesTheSliderRangeAtSevenPerSecondThenClosesTwoSecondsLater) {
  // 68 rows make index 67 valid, since the panel's progress is recorded under mission 67.
  auto rows = testing::Rows(68);
  rows[67].checkPoints = 3;
  MissionsWorld w(rows);
  w.mc->activeMissionsIds = {67};
  auto* panel = w.Add<FillTankPanel>("Fill", [](FillTankPanel& p) {
    p.tankSlider = eng::GameObject::Create("Slider")->AddComponent<eng::Slider>();
    p.tankSlider->maxValue = 10;
    p.fillTankButton = eng::GameObject::Create("Button")->AddComponent<eng::Button>();
  });
  panel->AddLiquid();
  w.world.Seconds(10.0 / 7.0 - 0.05);
  EXPECT_LT(panel->tankSlider->value(), 10);
  // The button is locked while liquid flows, so another tap cannot start a second fill.
  EXPECT_FALSE(panel->fillTankButton->interactable);
  w.world.Seconds(0.1);
  EXPECT_EQ(panel->tankSlider->value(), 10);
  // A full slider does not yet count as progress; the check point is recorded by the time the
  // panel has closed.
  EXPECT_FALSE(keys::LastCheckPointOnMission.Exists(67));
  w.world.Seconds(2.05);
  EXPECT_EQ(keys::LastCheckPointOnMission.Get(67), 1);
  EXPECT_FALSE(panel->gameObject()->activeSelf());
}

}  // namespace
}  // namespace offroad
