// The game scene in a window: the open world drawn from a camera over the
// player's start, with the quality keys pinned in the store.
#include <gtest/gtest.h>

#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/render/camera.h"
#include "platform/render/settings.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

// Loads the real "Game" scene into an SDL-backed window and checks it from outside, by sampling
// pixels, clicking where buttons are laid out and reading stored values. The base fixture opens
// the window, pins preferences, calls the BeforeLoad hook and only then loads the scene, so
// derived fixtures can start from a saved store. Frames moves everything on: it pumps window
// events, then steps the world. Tests mostly poll one frame at a time until a button can be found,
// act on it, and run a few more frames before checking the result.
class GameSceneWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    // Skips before anything is created. TearDown still runs after a skip, so it has to cope with
    // an unopened window and a null world.
    if (!Window::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    world_ = std::make_unique<eng::testing::ScopedWorld>(eng::InstallPhysics, false);
    Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
    std::string error;
    ASSERT_TRUE(window_.Open(TestWindowOptions(480, 270), error)) << error;
    window_.SetCaptureEveryFrame(true);
    // High shadows, full resolution: the keys the graphics settings read.
    PlayerPrefs::SetInt("ShadowsQuality", 0);
    PlayerPrefs::SetInt("GraphicsResolution", 0);
    PlayerPrefs::SetInt("FirstGameLaunch", 1);
    // After the pins and before the load: what a derived fixture merges comes on top of the values
    // above, and the scene starts with the result.
    BeforeLoad();
    ASSERT_TRUE(World::Get().LoadSceneList(&error)) << error;
    ASSERT_TRUE(World::Get().LoadSceneNow("Game", &error)) << error;
  }
  // An ASSERT failing in an override returns from the override only. SetUp carries on, and gtest
  // then leaves out the test body.
  virtual void BeforeLoad() {}
  void TearDown() override {
    // The window closes while the world it draws still exists.
    window_.Close();
    world_.reset();
  }
  // Events are pumped before the step, so a click pushed beforehand is there for the first frame.
  // Each step is 1/60 s: Frames(30) is half a second of game time.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      window_.PumpEvents();
      World::Get().Step(1.0 / 60.0);
    }
    // Polling loops call Frames(1), and the n > 1 condition keeps them from writing an image for
    // each frame waited.
    if (const char* dir = std::getenv("OFFROAD_WINDOW_SHOTS"); dir && n > 1) {
      std::string error;
      window_.SaveScreenshot(std::string(dir) + "/game_" + std::to_string(shot_++) + ".png", error);
    }
  }
  // A camera of our own where the scene has none yet, looking over the start.
  Camera* ViewCamera() {
    if (Camera* c = Camera::main()) return c;
    GameObject* go = GameObject::Create("TestCamera");
    go->tag = "MainCamera";
    // The origin stands in when the scene has no SpawnCar.
    Vector3 start{0, 0, 0};
    if (GameObject* spawn = GameObject::Find("SpawnCar")) start = spawn->transform()->position();
    // 25 up and 40 back is about 47 units away, looking down at roughly 32 degrees. The position
    // is set first because LookAt aims from where the object stands.
    go->transform()->SetPosition(start + Vector3(0, 25, -40));
    go->transform()->LookAt(start);
    auto* c = go->AddComponent<Camera>();
    c->farClipPlane = 1500;
    return c;
  }

  std::unique_ptr<eng::testing::ScopedWorld> world_;
  Window window_;
  // gtest makes a new fixture for each test, so numbering starts again at 0.
  int shot_ = 0;
};

TEST_F(GameSceneWindow, TheWorldIsDrawnUnderTheSky) {
  Camera* cam = ViewCamera();
  Frames(3);
  const auto f = window_.lastFigures();
  EXPECT_GT(f.triangles, 1000) << "the world's shapes reach the screen";
  EXPECT_GT(f.drawCalls, 3);
  const int w = window_.frameWidth(), h = window_.frameHeight();
  // Rows count from the bottom: in a frame 270 high, the top sample is row 268 and the bottom one
  // row 2.
  const Color top = window_.PixelAt(w / 2, h - 2), bottom = window_.PixelAt(w / 2, 2);
  EXPECT_GT(Diff(top, bottom), 0.15f) << "sky and ground look alike";
  (void)cam;
}

TEST_F(GameSceneWindow, ClickingThroughTheFirstLaunchAndTheTutorialsShopPressesWhatTheScriptTaps) {
  auto shown = [](const char* path) { return UI::FindButtonByPath(path).ok(); };
  const char* next = "Canvas/StartScreen/LanguagePanel/NextButton";
  const char* done = "Canvas/StartScreen/ProfilePanel/DoneButton";
  // Waits at most 120 frames, two seconds of game time. The ASSERT looks the button up again so
  // that a timeout prints the lookup's own message.
  for (int i = 0; i < 120 && !shown(next); ++i) Frames(1);
  ASSERT_TRUE(shown(next)) << UI::FindButtonByPath(next).message;
  auto clickOn = [&](const char* path) {
    // The rectangle is read at each click, so it follows the current layout. The lookup result is
    // used unchecked: callers first make sure the button is shown.
    const Rect r = UI::FindButtonByPath(path).object->GetComponent<RectTransform>()->screenRect();
    window_.PushMouseButton(r.center(), true);
    window_.PushMouseButton(r.center(), false);
    Frames(2);
  };
  // Beside the button, on the panel: nothing happens.
  const Rect r = UI::FindButtonByPath(next).object->GetComponent<RectTransform>()->screenRect();
  // 20 pixels past the right edge. This goes before the real click, while the panel is still open,
  // to show that the position decides.
  window_.PushMouseButton({r.xMax() + 20, r.center().y}, true);
  window_.PushMouseButton({r.xMax() + 20, r.center().y}, false);
  Frames(2);
  EXPECT_TRUE(shown(next));
  clickOn(next);
  EXPECT_FALSE(shown(next));
  for (int i = 0; i < 60 && !shown(done); ++i) Frames(1);
  ASSERT_TRUE(shown(done)) << UI::FindButtonByPath(done).message;
  clickOn(done);
  EXPECT_FALSE(shown(done));
  // Play, over the HUD behind it, then the tutorial's way to the shop and
  // the first car bought, each a click where the button is drawn.
  auto clickWhenShown = [&](const char* path, int frames) {
    // The ASSERT below leaves only this lambda, so the test goes on to its next step after a
    // timeout. The budgets follow the wait: 60 frames is one second, 400 nearly seven.
    for (int i = 0; i < frames && !shown(path); ++i) Frames(1);
    ASSERT_TRUE(shown(path)) << UI::FindButtonByPath(path).message;
    clickOn(path);
  };
  clickWhenShown("Canvas/StartScreen/PlayButton", 60);
  EXPECT_FALSE(shown("Canvas/StartScreen/PlayButton"));
  clickWhenShown("Canvas/Tutorial/IntroTutorialPanel0/ShopButton", 120);
  clickWhenShown("Canvas/Panels/CarShopPanel/Shop/BuyButton", 400);
  EXPECT_EQ(PlayerPrefs::GetInt("PurchasedCar0"), 1) << "the click bought the first car";
  clickWhenShown("Canvas/Panels/CarShopPanel/Shop/LeaveButton", 60);
  // front() needs the path to match an object even while the panel is hidden.
  EXPECT_FALSE(UI::IsShown(UI::FindObjectsByPath("Canvas/Panels/CarShopPanel").front())) << "the shop is left";
}

// A resumed player's store: the car at its saved pose, Play shown at once.
class PlayerCarWindow : public GameSceneWindow {
 protected:
  void BeforeLoad() override {
    std::string text, error;
    ASSERT_TRUE(ReadFileBytes(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/first-drive.json", text));
    ASSERT_TRUE(PrefsMergeJson(PlayerPrefs::Backend(), text, &error)) << error;
  }
};

TEST_F(PlayerCarWindow, ThePlayersCarIsDrawnWhereItStands) {
  const char* play = "Canvas/StartScreen/PlayButton";
  for (int i = 0; i < 120 && !UI::FindButtonByPath(play).ok(); ++i) Frames(1);
  ASSERT_TRUE(UI::FindButtonByPath(play).ok()) << UI::FindButtonByPath(play).message;
  // Tapped directly rather than through the mouse queue, since this test is about what is drawn.
  UI::Tap(UI::FindButtonByPath(play).object);
  Frames(20);
  Camera* cam = Camera::main();
  ASSERT_NE(cam, nullptr) << "the car's camera";
  GameObject* part = GameObject::FindWithTag("Vehicle");
  ASSERT_NE(part, nullptr);
  // The tag may sit on a part of the car, so the root is taken to hide all of it.
  GameObject* car = part->transform()->root()->gameObject();
  const Vector3 p = car->transform()->position();
  // Projects through the camera's current pose at each call and cuts to whole pixels. The point
  // has to be in view, as nothing here checks the range.
  auto at = [&](const Vector3& w) {
    Vector3 s = cam->WorldToScreenPoint(w);
    return window_.PixelAt(int(s.x), int(s.y));
  };
  Frames(1);
  // Half a unit above the car's origin. The same world point is sampled again once the car is
  // hidden and a frame has been drawn without it.
  const Color with = at(p + Vector3(0, 0.5f, 0));
  car->SetActive(false);
  Frames(1);
  EXPECT_GT(Diff(with, at(p + Vector3(0, 0.5f, 0))), 0.2f) << "hiding the car changes where it stands";
}

}  // namespace
}  // namespace eng::win::testing

#include "missions/mission_start_point.h"
#include "missions/missions_controller.h"
#include "world/runner_hooks.h"

namespace eng::win::testing {
namespace {

// A player past the tutorial with no job: the car set down on an offered
// job's start point, and its accept panel clicked where it is drawn.
class JobOfferWindow : public GameSceneWindow {
 protected:
  void BeforeLoad() override {
    std::string text, error;
    ASSERT_TRUE(ReadFileBytes(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/economy.json", text));
    ASSERT_TRUE(PrefsMergeJson(PlayerPrefs::Backend(), text, &error)) << error;
  }
  void Click(const char* path) {
    // The button must already be findable, so callers assert that first.
    const Vector2 p = UI::FindButtonByPath(path).object->GetComponent<RectTransform>()->screenRect().center();
    window_.PushMouseButton(p, true);
    window_.PushMouseButton(p, false);
    Frames(2);
  }
};

TEST_F(JobOfferWindow, AJobsAcceptPanelIsClickedWhereItIsDrawn) {
  const char* play = "Canvas/StartScreen/PlayButton";
  for (int i = 0; i < 120 && !UI::FindButtonByPath(play).ok(); ++i) Frames(1);
  ASSERT_TRUE(UI::FindButtonByPath(play).ok()) << UI::FindButtonByPath(play).message;
  Click(play);
  Frames(30);
  ASSERT_TRUE(offroad::MissionsController::obj);
  const auto& missions = offroad::MissionsController::obj->missions;
  // The office's next job, offered as the mission engine offers it.
  const int offered = 3;
  // Must hold before the indexing below: index 3 needs at least four missions.
  ASSERT_GT(missions.size(), size_t(offered));
  ASSERT_TRUE(missions[offered].startPoint);
  missions[offered].startPoint->SetActive(true);
  offroad::MissionsController::obj->AssignMissionStartPoint(offered);
  const Vector3 at = missions[size_t(offered)].startPoint->transform()->position();
  std::string error;
  // Only x and z are passed; the start point's height is not.
  ASSERT_TRUE(offroad::TeleportPlayerCar(at.x, at.z, error)) << error;
  const char* accept = "Canvas/Panels/MissionInfoPanel/AcceptTaskButton";
  // Up to three seconds for the panel to appear with the car on the start point.
  for (int i = 0; i < 180 && !UI::FindButtonByPath(accept).ok(); ++i) Frames(1);
  ASSERT_TRUE(UI::FindButtonByPath(accept).ok()) << UI::FindButtonByPath(accept).message;
  Click(accept);
  Frames(2);
  ASSERT_TRUE(offroad::MissionsController::obj);
  // Compares the whole list, so a second active job would fail as well as a missing one.
  EXPECT_EQ(offroad::MissionsController::obj->activeMissionsIds, std::vector<int>{offered});
}

}  // namespace
}  // namespace eng::win::testing
