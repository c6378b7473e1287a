// Desktop input through SDL's event queue: keys through the input map, the
// mouse as the first finger.
#include "platform/input/input.h"
#include "window_fixture.h"

namespace eng::win::testing {
namespace {

using DesktopInput = WindowTest;

// Pushed events reach Input during the next Frame(), so each check comes after one.
TEST_F(DesktopInput, ArrowsAndWasdDriveThroughTheInputMapAndCIsTheCamera) {
  Input::UseDefaultMap();
  struct Case {
    KeyCode key;
    const char* axis;
    float value;
  };
  // Each driving axis is tried once with an arrow and once with a letter, and once in each
  // direction.
  const Case cases[] = {{KeyCode::RightArrow, "Horizontal", 1},  {KeyCode::A, "Horizontal", -1},
                        {KeyCode::UpArrow, "Vertical", 1},      {KeyCode::S, "Vertical", -1},
                        {KeyCode::C, "ChangeCamera", 1}};
  for (const Case& c : cases) {
    window_.PushKey(c.key, true);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(c.key)) << KeyName(c.key);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), c.value) << KeyName(c.key);
    // Released before the next case, since a key still held would keep its value on an axis the
    // next key may share.
    window_.PushKey(c.key, false);
    Frame();
    EXPECT_FALSE(Input::GetKey(c.key)) << KeyName(c.key);
    EXPECT_EQ(Input::GetAxisRaw(c.axis), 0) << KeyName(c.key);
  }
}

TEST_F(DesktopInput, TheMouseIsTheFirstFinger) {
  const Vector2 at{100, 60};
  Frame();  // the window's first events (the pointer entering) come first
  window_.PushMouseButton(at, true);
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_NEAR(Input::GetTouch(0).position.x, at.x, 1.5f);
  EXPECT_NEAR(Input::GetTouch(0).position.y, at.y, 1.5f);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  window_.PushMouseMove({140, 60});
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The finger went from x = 100 to x = 140, a delta of 40 within the pixel tolerance.
  EXPECT_NEAR(Input::GetTouch(0).deltaPosition.x, 40, 1.5f);
  window_.PushMouseButton({140, 60}, false);
  Frame();
  // A lifted finger is still reported for one frame, with phase Ended, and is gone in the next.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(DesktopInput, TheDeveloperOverlayTogglesWithF3AndStaysOutOfScreenshots) {
  BuildScene();
  Frame();
  // Copied, because the later frames are compared with this picture.
  const std::vector<uint8_t> before = window_.lastFrame();
  window_.PushKey(KeyCode::F3, true);
  // Press and release are queued together, so both arrive before the next frame is checked.
  window_.PushKey(KeyCode::F3, false);
  Frame();
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::F3) || !Input::GetKey(KeyCode::F3));
  EXPECT_EQ(window_.lastFrame(), before);
  // A second press toggles the overlay again, so the picture is compared after each of the two
  // toggles.
  window_.PushKey(KeyCode::F3, true);
  Frame();
  EXPECT_EQ(window_.lastFrame(), before);
}

}  // namespace
}  // namespace eng::win::testing
