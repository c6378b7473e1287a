// The mission engine on a small table built in code.
#include <gtest/gtest.h>

#include "missions_fixture.h"
#include "services/ads_manager.h"
#include "platform/ui/graphic.h"
#include "persistence/base64.h"
#include "persistence/save_record.h"
#include "persistence/serialization.h"
#include "platform/store/player_prefs.h"
#include "missions/box_controller.h"
#include "missions/mission_destination.h"
#include "missions/mission_start_point.h"

namespace offroad {
namespace {

using testing::MissionSpec;
using testing::MissionsWorld;

// Ten rows in which 4 and 5 belong to Harbor, 6 and 7 to Farmer and 8 to Tutorial; the others keep
// what Rows gives them. Two rows per location let a test tell "the lowest available" from "the
// only one".
std::vector<MissionSpec> LocationTable() {
  auto rows = testing::Rows(10);
  rows[4].employer = Employer::Harbor;
  rows[5].employer = Employer::Harbor;
  rows[6].employer = Employer::Farmer;
  rows[7].employer = Employer::Farmer;
  rows[8].employer = Employer::Tutorial;
  return rows;
}

// The chain target is read from the stored MissionToActivate key, so it is set before the refresh.
// Row 8 is the Tutorial target and row 3 an ordinary one; only row 8 changes its answer when
// something is active.
TEST(MissionEngine, ChainOfferFollowsTheEmployerRuleOnlyWhileNothingIsActive) {
  struct Case {
    int chain;
    bool somethingActive;
    bool offered;
  };
  // With nothing active a Tutorial chain target is not offered; while a
  // mission runs the same chain target is offered if it is available.
  for (Case c : {Case{8, false, false}, Case{8, true, true}, Case{3, false, true}, Case{3, true, true}}) {
    MissionsWorld w(LocationTable());
    keys::MissionToActivate.Set(c.chain);
    // Mission 1 only has to be in the list to count as active. It is pushed directly, so accepting
    // it brings no side effects into the case.
    if (c.somethingActive) w.mc->activeMissionsIds.push_back(1);
    w.mc->UpdateAllStartPoints();
    EXPECT_EQ(w.M(c.chain).onMap, c.offered) << "chain " << c.chain << " active " << c.somethingActive;
    EXPECT_EQ(w.StartShown(c.chain), c.offered);
  }
}

// Both locations are unlocked through their status keys. With row 4 taken away, Harbor's lowest
// available row is 5 and Farmer's is 6, so each location contributes one offer and rows 7 and 8
// stay off the map.
TEST(MissionEngine, EachUnlockedLocationOffersItsLowestAvailableMission) {
  MissionsWorld w(LocationTable());
  keys::HarborStatus.Set(1);
  keys::FarmerStatus.Set(1);
  w.M(4).available = false;
  w.mc->UpdateAllStartPoints();
  EXPECT_EQ(w.Offered(), (std::vector<int>{5, 6}));
  // An active Harbor mission holds the harbour's offer back.
  w.mc->activeMissionsIds.push_back(5);
  // The first refresh left 5 and 6 marked as on the map. Clearing the marks makes the next result
  // the work of the second refresh alone.
  for (auto& m : w.mc->missions) m.onMap = false;
  w.mc->UpdateAllStartPoints();
  EXPECT_EQ(w.Offered(), (std::vector<int>{6}));
}

// The stored number is the index of the last checkpoint passed, so the one to show is stored + 1.
// With three checkpoints, 0 shows index 1 and 1 shows index 2, while 2 gives 3, which is past the
// end, so the destination is shown. A stored 7 ends there too.
TEST(MissionEngine, StoredProgressResumesAtTheNextCheckPointOrTheDestination) {
  struct Case {
    int stored;  // -1: none
    int shownCheckPoint;  // -1: the destination
  };
  for (Case c : {Case{-1, 0}, Case{0, 1}, Case{1, 2}, Case{2, -1}, Case{7, -1}}) {
    auto rows = testing::Rows(4);
    rows[3].checkPoints = 3;
    MissionsWorld w(rows);
    // A missing key and a stored 0 mean different things: without the key checkpoint 0 is still
    // ahead, with 0 it has been passed. The -1 case therefore leaves the key unset.
    if (c.stored >= 0) keys::LastCheckPointOnMission.Set(3, c.stored);
    w.mc->activeMissionsIds = {3};
    w.mc->UpdateAllStartPoints();
    // All three are checked, so a second checkpoint shown by mistake fails as well as a missing
    // one.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.CheckShown(3, i), i == c.shownCheckPoint) << c.stored << " cp " << i;
    EXPECT_EQ(w.DestinationShown(3), c.shownCheckPoint < 0) << c.stored;
  }
}

// The active ids come in as 2, 9, -1, 3, 2, 1, 3 for a table of four rows. 9 and -1 lie outside it
// and the later 2 and 3 are repeats, which leaves 2, 3, 1 in the order of their first appearance.
// The availability list is cut to the table in the same way.
TEST(MissionEngine, StoredStateIsBroughtIntoTheTableBeforeItIndexesAnything) {
  MissionsWorld w(testing::Rows(4));
  MissionsData data;
  data.available = std::vector<bool>{false, true, false, true, false, false};  // two entries past the table
  data.activeMissions = std::make_shared<IntList>(IntList{2, 9, -1, 3, 2, 1, 3});
  // The stored chain target must be in place before SetMissionsData runs. 500 names no row, so the
  // controller ends up with 0 instead.
  keys::MissionToActivate.Set(500);
  w.mgr->SetMissionsData(data);
  EXPECT_EQ(w.mc->activeMissionsIds, (std::vector<int>{2, 3, 1}));
  EXPECT_FALSE(w.M(0).available);
  EXPECT_TRUE(w.M(1).available);
  EXPECT_FALSE(w.M(2).available);
  EXPECT_EQ(MissionsController::missionToActivate, 0);
}

// One record written by a five-row table is loaded into a table of seven and one of four. Rows are
// matched by index, so the shared ones take the stored values whichever side is longer.
TEST(MissionEngine, TheRecordRoundTripsThroughTheStoreWithShortAndLongArrays) {
  MissionsWorld w(testing::Rows(5));
  w.M(1).available = false;
  w.mc->activeMissionsIds = {3, 4};
  w.mgr->SaveMissionsData();
  const std::string stored = keys::SerializedMissionsData.Get();
  ASSERT_FALSE(stored.empty());

  // A table that grew keeps its new rows' scene values.
  auto rows = testing::Rows(7);
  MissionsWorld grown(rows);
  // The record goes into the store after the new world is built and before the load, which reads
  // it from there.
  keys::SerializedMissionsData.Set(stored);
  grown.mgr->LoadMissionsData();
  EXPECT_FALSE(grown.M(1).available);
  EXPECT_TRUE(grown.M(5).available && grown.M(6).available);
  EXPECT_EQ(grown.mc->activeMissionsIds, (std::vector<int>{3, 4}));

  // A table that shrank ignores what it no longer has.
  MissionsWorld shrunk(testing::Rows(4));
  keys::SerializedMissionsData.Set(stored);
  shrunk.mgr->LoadMissionsData();
  EXPECT_FALSE(shrunk.M(1).available);
  // Of the stored active missions 3 and 4, only 3 is still an index into a four-row table.
  EXPECT_EQ(shrunk.mc->activeMissionsIds, (std::vector<int>{3}));
}

// The first text is not base64; the second has a valid base64 form but is no mission record. In
// both cases the load must go through to offering missions, and with only Harbor unlocked that is
// row 4, its lowest.
TEST(MissionEngine, ADamagedRecordKeepsTheTableAndStillOffersMissions) {
  for (const char* text : {"not base64!", "AAAA"}) {
    auto rows = LocationTable();
    MissionsWorld w(rows);
    keys::HarborStatus.Set(1);
    keys::SerializedMissionsData.Set(text);
    w.mgr->LoadMissionsData();
    EXPECT_EQ(w.Offered(), (std::vector<int>{4})) << text;
  }
}

// For a row of 150 coins, 2 gems and 40 XP, factor 2 gives 300, 4 and 80 and factor 1 gives 150, 2
// and 40. Only the combination of an unfinished tutorial and tutorial ads switched off pays
// single.
TEST(MissionEngine, CompletionPaysDoubleAfterTheTutorialAndSingleBeforeWithTutorialAdsOff) {
  struct Case {
    bool tutorialPassed;
    bool tutorialAds;
    int factor;
  };
  for (Case c : {Case{true, false, 2}, Case{false, true, 2}, Case{false, false, 1}}) {
    auto rows = testing::Rows(4);
    rows[3] = MissionSpec{.coins = 150, .gems = 2, .xp = 40};
    MissionsWorld w(rows);
    if (c.tutorialPassed) keys::TutorialPassed.Set();
    AdsManager::tutorial_ads_enable = c.tutorialAds;
    // Coins and gems are measured as a gain because the player may start with some. XP is compared
    // as a total, so it has to start from zero in each case's world.
    const int coins = keys::PlayerCoinsAmount.Get(), gems = keys::PlayerGemsAmount.Get();
    w.mc->activeMissionsIds = {3};
    w.mc->CompleteMission(3);
    EXPECT_EQ(keys::PlayerCoinsAmount.Get() - coins, 150 * c.factor);
    EXPECT_EQ(keys::PlayerGemsAmount.Get() - gems, 2 * c.factor);
    EXPECT_EQ(keys::PlayerXP.Get(), 40 * c.factor);
    EXPECT_FALSE(w.M(3).available);
    EXPECT_TRUE(w.mc->activeMissionsIds.empty());
    // Completing again pays nothing more.
    w.mc->CompleteMission(3);
    EXPECT_EQ(keys::PlayerCoinsAmount.Get() - coins, 150 * c.factor);
  }
  // The switch is static and outlives the worlds above; the last case left it off, which would
  // halve the payout in later tests that run before the tutorial is passed.
  AdsManager::tutorial_ads_enable = true;
}

// A presents mission can be completed although it is not in the active list: accepting it shows
// the destination, and CompleteMission then works from the id alone.
TEST(MissionEngine, APresentsMissionCountsDeliveriesAndPaysNothing) {
  auto rows = testing::Rows(4);
  rows[3] = MissionSpec{.employer = Employer::SantaClaus, .presents = true};
  MissionsWorld w(rows);
  keys::TutorialPassed.Set();
  const int coins = keys::PlayerCoinsAmount.Get();
  // Accepted, the refresh drops it from the active list again at once.
  w.mc->InitializeMission(3);
  EXPECT_TRUE(w.mc->activeMissionsIds.empty());
  EXPECT_TRUE(w.DestinationShown(3));
  w.mc->CompleteMission(3);
  EXPECT_EQ(keys::ChristmasPresentsDelivered.Get(), 2);
  EXPECT_EQ(keys::PlayerCoinsAmount.Get(), coins);
  EXPECT_EQ(keys::PlayerXP.Get(), 0);
}

// The second call finds the mission already running and must not add its id again. Ids are indexes
// into the table, so 99 is turned away and the list stays as it was.
TEST(MissionEngine, AcceptingTwiceStartsTheMissionOnce) {
  auto rows = testing::Rows(4);
  rows[3].boxes = 1;
  MissionsWorld w(rows);
  w.mc->InitializeMission(3);
  w.mc->InitializeMission(3);
  EXPECT_EQ(w.mc->activeMissionsIds, (std::vector<int>{3}));
  w.mc->InitializeMission(99);  // outside the table
  EXPECT_EQ(w.mc->activeMissionsIds, (std::vector<int>{3}));
}

// Passing checkpoint n stores n and brings up n + 1. With two checkpoints, passing 0 shows 1, and
// passing 1 leaves none, so the destination appears.
TEST(MissionEngine, CheckPointsAdvanceInOrderAndStoreProgress) {
  auto rows = testing::Rows(4);
  rows[3].checkPoints = 2;
  rows[3].boxesCheckPoint = 1;
  MissionsWorld w(rows);
  w.mc->InitializeMission(3);
  EXPECT_TRUE(w.CheckShown(3, 0));
  EXPECT_FALSE(w.StartShown(3));
  w.mc->CheckPointPassed(3, 0);
  EXPECT_EQ(keys::LastCheckPointOnMission.Get(3), 0);
  EXPECT_FALSE(w.CheckShown(3, 0));
  EXPECT_TRUE(w.CheckShown(3, 1));
  w.mc->CheckPointPassed(3, 1);
  EXPECT_TRUE(w.DestinationShown(3));
  EXPECT_FALSE(w.CheckShown(3, 1));
  w.mc->CheckPointPassed(3, 5);  // outside the mission: nothing
  // Still 1, the last real checkpoint: the refused index 5 must not be stored, since resuming
  // reads this number.
  EXPECT_EQ(keys::LastCheckPointOnMission.Get(3), 1);
}

// Missions 4 and 5 both start with a character of the same name, so the name cannot decide who
// inherits the animator. The static target still says 4 while row 3 chains to 5, so the row's own
// target has to be in force before the character is handed on.
TEST(MissionEngine, TheDestinationsCharacterGoesToTheCompletingMissionsOwnChainTarget) {
  auto rows = testing::Rows(6);
  rows[3].chain = 5;
  MissionsWorld w(rows);
  MissionsController::missionToActivate = 4;  // the chain left by an earlier mission
  auto* dest = w.M(3).destinationPoint->GetComponent<MissionDestination>();
  dest->characterName = "Farmer";
  eng::GameObject* farmer = eng::GameObject::Create("Farmer");
  eng::Animator* farmerAnimator = farmer->AddComponent<eng::Animator>();
  dest->character = farmerAnimator;
  w.M(4).startPoint->GetComponent<MissionStartPoint>()->characterName = "Farmer";
  w.M(5).startPoint->GetComponent<MissionStartPoint>()->characterName = "Farmer";
  w.mc->activeMissionsIds = {3};
  w.mc->CompleteMission(3);
  EXPECT_EQ(w.M(5).startPoint->GetComponent<MissionStartPoint>()->inheritedCharacter.get(), farmerAnimator);
  EXPECT_FALSE(w.M(4).startPoint->GetComponent<MissionStartPoint>()->inheritedCharacter);
  EXPECT_EQ(keys::MissionToActivate.Get(), 5);
}

// Row 3 has no chain here, and completing it must not write its 0 over the stored 2. Together with
// the test above this separates "sets a new target" from "has nothing to say".
TEST(MissionEngine, AChainOfZeroLeavesTheStoredChainAsItWas) {
  MissionsWorld w(testing::Rows(4));
  keys::MissionToActivate.Set(2);
  w.mc->activeMissionsIds = {3};
  w.mc->CompleteMission(3);
  EXPECT_EQ(keys::MissionToActivate.Get(), 2);
}

// The first call retires mission 0, activates mission 1 and writes the record. That record is what
// stops the second call, which finds it and leaves the list alone.
TEST(MissionEngine, BuyCarMovesTheTutorialOnOnlyBeforeARecordExists) {
  MissionsWorld w(testing::Rows(4));
  w.mc->activeMissionsIds = {0};
  w.mgr->BuyCar();
  EXPECT_EQ(w.mc->activeMissionsIds, (std::vector<int>{1}));
  EXPECT_FALSE(w.M(0).available);
  EXPECT_TRUE(keys::SerializedMissionsData.Exists());
  w.mgr->BuyCar();
  EXPECT_EQ(w.mc->activeMissionsIds, (std::vector<int>{1}));
}

TEST(MissionEngine, AnEmployerOutsideTheEnumerationHasNoIconAndOfficeBoxes) {
  MissionsWorld w(testing::Rows(2));
  // Office gets a real sprite so that the null returned for the unknown employer differs from it;
  // with both empty, a fallback to the office icon would go unnoticed. Boxes do fall back, to
  // OfficeBox.
  w.mc->officeSprite = std::make_shared<eng::Sprite>();
  EXPECT_EQ(w.mc->EmployerSprite(Employer(42)), nullptr);
  EXPECT_EQ(w.mc->EmployerSprite(Employer::Office), w.mc->officeSprite);
  EXPECT_EQ(BoxController::GetDefaultBoxResourceName(Employer(42)), "OfficeBox");
}

}  // namespace
}  // namespace offroad
