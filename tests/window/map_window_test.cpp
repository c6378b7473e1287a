// The map in a window: the corner minimap and the big map show the world's
// picture around the car, and a marker's icon is drawn where a tap finds it.
#include <gtest/gtest.h>

#include "platform/core/gameobject.h"
#include "platform/core/world.h"
#include "platform/physics/install.h"
#include "platform/render/texture.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#include "window_fixture.h"
#include "world/map_marker_canvas.h"

namespace eng::win::testing {
namespace {

// Plays the real "Game" scene in a 480 by 270 window and checks the map by reading drawn pixels
// back. SetUp loads the stored settings, then the scene, and taps the play button, so a test
// begins with the game's HUD up. Input then travels as mouse events through the window, and Frames
// pumps those events before stepping the world, so nothing pushed has an effect until frames run.
// PictureShare compares the frame with the decoded map file. The test's steps build on each other:
// the icon is looked up and clicked on the big map that the earlier click opened.
class MapWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!Window::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
    world_ = std::make_unique<eng::testing::ScopedWorld>(eng::InstallPhysics, false);
    Assets::SetRoot(std::string(OFFROAD_SOURCE_DIR) + "/assets");
    std::string error, text;
    ASSERT_TRUE(window_.Open(TestWindowOptions(480, 270), error)) << error;
    window_.SetCaptureEveryFrame(true);
    // The settings are merged before the scene loads, so that whatever reads them while loading
    // finds them.
    ASSERT_TRUE(ReadFileBytes(std::string(OFFROAD_SOURCE_DIR) + "/assets/scripts/map.json", text));
    ASSERT_TRUE(PrefsMergeJson(PlayerPrefs::Backend(), text, &error)) << error;
    ASSERT_TRUE(World::Get().LoadSceneList(&error)) << error;
    ASSERT_TRUE(World::Get().LoadSceneNow("Game", &error)) << error;
    const char* play = "Canvas/StartScreen/PlayButton";
    // The button may take a while to appear: up to 120 single steps, 2 s of world time, are
    // allowed. The loop can also end by running out, hence the check after it.
    for (int i = 0; i < 120 && !UI::FindButtonByPath(play).ok(); ++i) Frames(1);
    ASSERT_TRUE(UI::FindButtonByPath(play).ok());
    UI::Tap(UI::FindButtonByPath(play).object);
    Frames(10);
  }
  // Googletest calls this even when SetUp skipped or failed, so world_ may still be null here;
  // resetting it then does nothing.
  void TearDown() override {
    window_.Close();
    world_.reset();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      window_.PumpEvents();
      World::Get().Step(1.0 / 60.0);
    }
    // Saves one picture per call, after its last frame. The single steps that wait for the play
    // button are left out, so map_0.png is the state after SetUp's ten frames and Click's two
    // frames give map_1.png.
    if (const char* dir = std::getenv("OFFROAD_WINDOW_SHOTS"); dir && n > 1) {
      std::string error;
      window_.SaveScreenshot(std::string(dir) + "/map_" + std::to_string(shot_++) + ".png", error);
    }
  }
  ::testing::AssertionResult Click(const char* path) {
    UITarget t = UI::FindButtonByPath(path);
    if (!t.ok()) return ::testing::AssertionFailure() << t.message;
    // The press lands on a screen position, the centre of the button's rectangle, whereas SetUp's
    // tap is handed the object itself.
    const Rect r = t.object->GetComponent<RectTransform>()->screenRect();
    window_.PushMouseButton(r.center(), true);
    window_.PushMouseButton(r.center(), false);
    Frames(2);
    return ::testing::AssertionSuccess();
  }
  // Of a grid over the map's picture, the share of points drawn in the
  // picture's own colour there.
  float PictureShare() {
    offroad::MapMarkerCanvas* canvas = offroad::MapMarkerCanvas::obj.get();
    RawImage* bg = canvas ? canvas->background.get() : nullptr;
    // No canvas or texture counts as a share of 0, which fails the callers' thresholds instead of
    // crashing.
    if (!bg || !bg->texture) return 0;
    // The game holds the picture's size only; the window decodes its file.
    std::string error;
    const auto decoded = bg->texture->isReadable() ? bg->texture : LoadTexturePng(bg->texture->sourceFile, error);
    if (!decoded) return 0;
    const Texture2D& tex = *decoded;
    const Rect r = bg->GetComponent<RectTransform>()->screenRect();
    const Rect uv = bg->uvRect;
    int match = 0, n = 0;
    // Seven by seven inner points, from 1/8 to 7/8 of each side, so the borders are not sampled.
    // Of the 49, at least 30 must match to pass 0.6 (30/49 is 0.61, 29/49 is 0.59).
    for (int i = 1; i < 8; ++i)
      for (int j = 1; j < 8; ++j, ++n) {
        const float fx = i / 8.0f, fy = j / 8.0f;
        // uvRect is the part of the texture on show, so the point is scaled into it first: with x
        // 0.25 and width 0.5, the middle of the view reads the texture at 0.5.
        const Color want = tex.GetPixel(int((uv.x + uv.width * fx) * tex.width()), int((uv.y + uv.height * fy) * tex.height()));
        const Color got = window_.PixelAt(int(r.x + r.width * fx), int(r.y + r.height * fy));
        // Diff adds up the three channels, so being off by 0.04 in each (0.12) still matches,
        // while 0.06 in each (0.18) does not.
        match += Diff(want, got) < 0.15f;
      }
    return float(match) / float(n);
  }

  std::unique_ptr<eng::testing::ScopedWorld> world_;
  Window window_;
  int shot_ = 0;
};

TEST_F(MapWindow, TheMinimapAndTheBigMapShowTheWorldsPictureAroundTheCar) {
  offroad::MapMarkerCanvas* canvas = offroad::MapMarkerCanvas::obj.get();
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(canvas->background && canvas->background->texture) << "the map's picture is loaded";
  // A copy taken before the click; the map's rectangle is read anew once the big map is open.
  const Rect corner = canvas->map->screenRect();
  EXPECT_LT(corner.width, window_.frameWidth() / 4.0f) << "a small square in the corner";
  EXPECT_GT(PictureShare(), 0.6f) << "the minimap shows the picture";

  ASSERT_TRUE(Click("Canvas/HUD/MapButton"));
  Frames(2);
  const Rect big = canvas->map->screenRect();
  EXPECT_GT(big.width, window_.frameWidth() * 0.7f) << "the big map fills the screen beside the left column";
  EXPECT_GT(PictureShare(), 0.6f) << "the big map shows the picture";

  // The west gas station's icon, in its colour, where a click opens its popup.
  const char* icon = "Canvas/HUD/MapArea/Map/MapElements/MinimapPrefab_GasStation_GasStation1/Icon";
  UITarget t = UI::FindButtonByPath(icon);
  ASSERT_TRUE(t.ok()) << t.message;
  const Rect ir = t.object->GetComponent<RectTransform>()->screenRect();
  const Color c = window_.PixelAt(int(ir.x + ir.width * 0.15f), int(ir.y + ir.height * 0.15f));
  // The limit is on the sum over red, green and blue, not on each channel.
  EXPECT_LT(Diff(c, Color(0.92f, 0.32f, 0.2f)), 0.2f);
  ASSERT_TRUE(Click(icon));
  EXPECT_TRUE(UI::FindButtonByPath("Canvas/HUD/EnableNavigationButton").ok());
}

}  // namespace
}  // namespace eng::win::testing
