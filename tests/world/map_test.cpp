// The map in the game scene: the zoom steps and their buttons, the marker
// popup, the teleport, the corner minimap's speed zoom and what closing the
// big map restores.
#include <gtest/gtest.h>

#include "../shell/shell_fixture.h"
#include "cloud/synchronization_manager.h"
#include "missions/missions_controller.h"
#include "platform/core/gameobject.h"
#include "platform/core/transform.h"
#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "platform/ui/controls.h"
#include "player_car/spawn_car.h"
#include "services/ads_manager.h"
#include "shell/main_game_manager.h"
#include "world/map_marker.h"
#include "world/map_marker_canvas.h"
#include "world/map_marker_system.h"
#include "world/minimap_element_button.h"
#include "world/minimap_scale_controller.h"
#include "world/move_map_button.h"
#include "world/search_area_controller.h"

namespace offroad {
namespace {

using eng::PlayerPrefs;
using testing::Shown;
using testing::Tap;

// Plays the real game scene through taps on canvas paths and through direct calls to
// MainGameManager, then reads back the zoom, the visible objects, the stored preferences and the
// analytics count. The big map and the corner minimap share a single scale in MapMarkerSystem, so
// what a test sees there depends on whether the map is open and whether a frame has run since it
// closed. Taps select a marker into mgm->minimapElementButton, and the popup's buttons act on that
// selection. Preferences a test needs are written before the map is opened.
const char* kStation1Icon = "Canvas/HUD/MapArea/Map/MapElements/MinimapPrefab_GasStation_GasStation1/Icon";

class MapTest : public ::testing::Test {
 protected:
  // The order matters: the store is filled before the scene loads and reads it, and the first sync
  // is over before Play is tapped. A failed ASSERT here keeps the test body from running, so the
  // tests use mgm and the marker system without checking them again.
  void SetUp() override {
    std::string text, error;
    ASSERT_TRUE(eng::ReadFileBytes(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/map.json", text));
    testing::RestoreStore(text);
    ASSERT_TRUE(testing::LoadGameScene(&error)) << error;
    ASSERT_TRUE(testing::UntilFirstSync(sw));
    ASSERT_TRUE(Tap("Canvas/StartScreen/PlayButton"));
    sw.Frames(3);
    mgm = MainGameManager::obj.get();
    ASSERT_NE(mgm, nullptr);
    ASSERT_NE(MapMarkerSystem::obj.get(), nullptr);
  }
  float Zoom() const { return MapMarkerSystem::obj->minimapScale; }
  bool ZoomInOn() const { return mgm->mapZoomInButton->interactable; }
  bool ZoomOutOn() const { return mgm->mapZoomOutButton->interactable; }

  eng::testing::ScopedWorld sw{false};
  MainGameManager* mgm = nullptr;
};

// An argument of 0 stands for a button press and moves the scale by 0.15; any other value is added
// as it is. Both kinds stay within 0.1 and 1.
TEST_F(MapTest, ZoomStepsOfAFreshStoreAndTheirButtons) {
  ASSERT_TRUE(Tap("Canvas/HUD/MapButton"));
  sw.Frames(1);
  EXPECT_TRUE(mgm->bigMap);
  EXPECT_FLOAT_EQ(Zoom(), 0.85f);
  EXPECT_TRUE(Shown("Canvas/HUD/CloseMapButton"));
  ASSERT_TRUE(Tap("Canvas/HUD/MapZoomInButton"));
  // 0.85 + 0.15 reaches the upper bound exactly, which is also where the button goes off.
  EXPECT_FLOAT_EQ(Zoom(), 1.0f);
  EXPECT_FALSE(ZoomInOn());
  // Six presses down from 1, each 0.15 lower; the last one, 0.25 - 0.15, lands on the lower bound.
  // Every step is stored at once, not on closing.
  const float steps[] = {0.85f, 0.7f, 0.55f, 0.4f, 0.25f, 0.1f};
  for (float z : steps) {
    mgm->MapZoomOut(0);
    EXPECT_FLOAT_EQ(Zoom(), z);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MapScale"), z);
    EXPECT_TRUE(ZoomInOn());
  }
  EXPECT_FALSE(ZoomOutOn());
  // A press at the bound changes nothing.
  mgm->MapZoomOut(0);
  EXPECT_FLOAT_EQ(Zoom(), 0.1f);
  // A pinch adds its increment as it comes, inside the same bounds.
  mgm->MapZoomIn(0.032f);
  EXPECT_FLOAT_EQ(Zoom(), 0.132f);
  // Zooming out by pinch takes a negative increment: 0.132 - 0.5 would be -0.368, so the bound
  // holds it at 0.1.
  mgm->MapZoomOut(-0.5f);
  EXPECT_FLOAT_EQ(Zoom(), 0.1f);
  // Only the opening counts as an event; the zoom steps after it add none.
  EXPECT_EQ(eng::LocalAnalytics::Current()->CountEvents("MapOpen"), 1);
}

TEST_F(MapTest, ReopeningDisablesZoomOutOnlyAtAQuarter) {
  PlayerPrefs::SetFloat("MapScale", 0.25f);
  mgm->OpenMap();
  EXPECT_FALSE(ZoomOutOn());
  mgm->CloseMap();
  // Set by hand so that the next check depends only on what the second OpenMap does, not on what
  // the first one left behind.
  mgm->mapZoomOutButton->interactable = true;
  // At 0.1 the button starts enabled; one press keeps 0.1 and disables it.
  PlayerPrefs::SetFloat("MapScale", 0.1f);
  mgm->OpenMap();
  EXPECT_TRUE(ZoomOutOn());
  mgm->MapZoomOut(0);
  EXPECT_FLOAT_EQ(Zoom(), 0.1f);
  EXPECT_FALSE(ZoomOutOn());
}

// The expected values lie on a line from 0.8 at rest to 0.1 at speed 40, so 20 gives 0.8 - 0.35 =
// 0.45. Beyond 40 the zoom stays at 0.1.
TEST_F(MapTest, TheCornerMinimapZoomsOutWithSpeed) {
  EXPECT_FLOAT_EQ(MinimapScaleController::SpeedZoom(0), 0.8f);
  EXPECT_FLOAT_EQ(MinimapScaleController::SpeedZoom(20), 0.45f);
  EXPECT_FLOAT_EQ(MinimapScaleController::SpeedZoom(40), 0.1f);
  EXPECT_FLOAT_EQ(MinimapScaleController::SpeedZoom(90), 0.1f);
  sw.Frames(1);
  EXPECT_NEAR(Zoom(), 0.8f, 0.01f) << "the car stands";
  // The tutorial keeps the last zoom: 1 after closing the big map.
  MainGameManager::tutorial = true;
  mgm->OpenMap();
  mgm->CloseMap();
  // Outside the tutorial these frames would bring the speed zoom back to about 0.8.
  sw.Frames(2);
  EXPECT_FLOAT_EQ(Zoom(), 1.0f);
  // The flag is static and outlives the fixture, so it is put back for the tests that follow.
  MainGameManager::tutorial = false;
}

TEST_F(MapTest, TheMarkerPopupSwitchesNavigationAndClosesOnTheBackground) {
  ASSERT_TRUE(Tap("Canvas/HUD/MapButton"));
  sw.Frames(1);
  ASSERT_TRUE(Tap(kStation1Icon));
  // Tap presses the button by path; the component is fetched from the same object to look at its
  // marker and its indicators.
  MinimapElementButton* icon = eng::UI::FindButtonByPath(kStation1Icon).object->GetComponent<MinimapElementButton>();
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(mgm->minimapElementButton.get(), icon);
  EXPECT_TRUE(Shown("Canvas/HUD/EnableNavigationButton"));
  EXPECT_FALSE(Shown("Canvas/HUD/DisableNavigationButton"));
  EXPECT_TRUE(Shown("Canvas/HUD/TeleportToSelectedPointButton"));
  EXPECT_TRUE(icon->indicatorSelected->activeSelf());
  ASSERT_TRUE(Tap("Canvas/HUD/EnableNavigationButton"));
  EXPECT_TRUE(icon->ownerMarker->showIndicator);
  EXPECT_TRUE(icon->indicatorDisplayedImage->activeSelf());
  // Choosing navigation also ends the selection, which is why the icon has to be tapped again
  // below.
  EXPECT_EQ(mgm->minimapElementButton.get(), nullptr);
  EXPECT_FALSE(icon->indicatorSelected->activeSelf());
  // Selected again: now the popup offers to stop; the background closes it.
  ASSERT_TRUE(Tap(kStation1Icon));
  EXPECT_TRUE(Shown("Canvas/HUD/DisableNavigationButton"));
  ASSERT_TRUE(Tap("Canvas/HUD/MapArea/Map/MinimapBackground"));
  EXPECT_EQ(mgm->minimapElementButton.get(), nullptr);
  EXPECT_FALSE(Shown("Canvas/HUD/DisableNavigationButton"));
  EXPECT_FALSE(Shown("Canvas/HUD/TeleportToSelectedPointButton"));
  // Without the remote value only the navigation switch is offered.
  AdsManager::teleport_available = false;
  ASSERT_TRUE(Tap(kStation1Icon));
  EXPECT_FALSE(Shown("Canvas/HUD/TeleportToSelectedPointButton"));
  // Static as well, so it is restored before the test goes on.
  AdsManager::teleport_available = true;
  // On the corner minimap the icons are pictures only, the badge hidden.
  ASSERT_TRUE(Tap("Canvas/HUD/CloseMapButton"));
  EXPECT_FALSE(icon->ElementButton()->interactable);
  // Navigation to this marker was switched on above and its badge was visible on the big map, so
  // this shows that closing the map hides it.
  EXPECT_FALSE(icon->indicatorDisplayedImage->activeSelf());
  EXPECT_TRUE(Shown("Canvas/HUD/MapArea/Map"));
  EXPECT_TRUE(Shown("Canvas/HUD/MapArea/OpenBigMapButton"));
}

// Known values are put in place first, so that any write by the teleport to the fuel, the clock or
// the sync flag would show.
TEST_F(MapTest, TheGemsTeleportWritesOnlyThePoseAndTakesFiveGems) {
  const float fuel = PlayerPrefs::GetFloat("FuelLevel");
  PlayerPrefs::SetFloat("GameTime", 123);
  SynchronizationManager::obj->needSync = false;
  ASSERT_TRUE(Tap("Canvas/HUD/MapButton"));
  sw.Frames(1);
  ASSERT_TRUE(Tap(kStation1Icon));
  // Called directly and checked before the gems button is tapped, because paying marks the store
  // for sync and would hide what the teleport itself does.
  mgm->minimapElementButton->TeleportToPoint();
  EXPECT_FALSE(SynchronizationManager::obj->needSync) << "the teleport marks nothing dirty (the wallet does)";
  ASSERT_TRUE(Tap("Canvas/HUD/TeleportToSelectedPointButton/TeleportByGemsButton"));
  EXPECT_FALSE(mgm->bigMap);
  // 20 gems at the start less the price of 5.
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerGemsAmount"), 15);
  const eng::Vector3 p = SpawnCar::obj->createdCar->transform()->position();
  EXPECT_NEAR(p.x, -430, 0.01f);
  EXPECT_NEAR(p.z, 40, 0.01f);
  // The height is saved one metre above the car, while x is saved unchanged.
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SavedCarPositionY"), p.y + 1);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("SavedCarPositionX"), p.x);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("FuelLevel"), fuel) << "fuel is not written";
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("GameTime"), 123) << "nor the clock";
  // No frame is run after the tap, so this is still the value that closing the map sets.
  EXPECT_FLOAT_EQ(Zoom(), 1.0f) << "closed: the speed zoom takes over next frame";
}

TEST_F(MapTest, TheTeleportOfferHidesBelowFiveGems) {
  // One gem short of the price. Navigation is free, so its button stays.
  PlayerPrefs::SetInt("PlayerGemsAmount", 4);
  ASSERT_TRUE(Tap("Canvas/HUD/MapButton"));
  sw.Frames(1);
  ASSERT_TRUE(Tap(kStation1Icon));
  EXPECT_FALSE(Shown("Canvas/HUD/TeleportToSelectedPointButton"));
  EXPECT_TRUE(Shown("Canvas/HUD/EnableNavigationButton"));
}

TEST_F(MapTest, ClosingWhileThePlayerHidTheMinimapLeavesNoneOnScreen) {
  // 1 means hidden here. The big map can still be opened, but closing it must not bring the corner
  // minimap back.
  PlayerPrefs::SetInt("Minimap", 1);
  mgm->OpenMap();
  mgm->CloseMap();
  EXPECT_FALSE(Shown("Canvas/HUD/MapArea/Map"));
  EXPECT_FALSE(mgm->bigMap);
  EXPECT_TRUE(Shown("Canvas/HUD/MobileControls"));
}

TEST_F(MapTest, PanningMovesTheCentreAgainstTheFinger) {
  // The centre moves by minus half of the finger's movement at this zoom: 100 becomes -50 and -50
  // becomes 25.
  const eng::Vector2 step = MoveMapButton::PanStep(100, -50, 0.9f);
  EXPECT_FLOAT_EQ(step.x, -50.0f);
  EXPECT_FLOAT_EQ(step.y, 25.0f);
  // The edge point of a search area faces the car, 3 m above it.
  const eng::Vector3 e = SearchAreaController::EdgePoint({0, 0, 0}, {30, 4, 40}, 10);
  // The car is 50 m away on the ground (30 and 40), so the direction is (0.6, 0.8), and a radius
  // of 10 gives (6, 8). The height is the car's 4 plus 3.
  EXPECT_NEAR(e.x, 6, 1e-4);
  EXPECT_NEAR(e.z, 8, 1e-4);
  EXPECT_NEAR(e.y, 7, 1e-4);
  // With the car right over the centre there is no direction to normalise; the point must stay at
  // the centre instead of becoming NaN.
  const eng::Vector3 same = SearchAreaController::EdgePoint({5, 0, 5}, {5, 1, 5}, 10);
  EXPECT_NEAR(same.x, 5, 1e-4);
  EXPECT_NEAR(same.z, 5, 1e-4);
}

TEST_F(MapTest, MissionTwoShowsTheMapTutorialOnce) {
  MissionsController::obj->activeMissionsIds.push_back(2);
  // Differs from 0.85, so the checks below prove that the tutorial resets both the shown and the
  // stored zoom.
  PlayerPrefs::SetFloat("MapScale", 0.4f);
  mgm->OpenMap();
  EXPECT_TRUE(mgm->introTutorialPanel6->activeSelf());
  EXPECT_FALSE(Shown("Canvas/HUD/CloseMapButton"));
  EXPECT_FLOAT_EQ(Zoom(), 0.85f);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("MapScale"), 0.85f);
  EXPECT_EQ(eng::LocalAnalytics::Current()->CountEvents("MapOpen"), 0);
  mgm->CloseMapTutorial();
  // The panel is destroyed, not just hidden, and the reference reads as empty once a frame has
  // passed.
  sw.Frames(1);
  EXPECT_FALSE(mgm->introTutorialPanel6);
  mgm->CloseMap();
  mgm->OpenMap();
  // The tutorial's opening was not counted. This second one is an ordinary opening, although
  // mission 2 is still active.
  EXPECT_EQ(eng::LocalAnalytics::Current()->CountEvents("MapOpen"), 1);
}

}  // namespace
}  // namespace offroad
