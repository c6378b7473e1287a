// Input model: per-frame edges, axes from the key map, touches and tilt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/testing/scoped_world.h"

namespace eng {
namespace {

// GoogleTest builds a new fixture object for each test, so the ScopedWorld and its frame count are
// never shared between tests. The tests drive input through InputFeed and read it through Input,
// with Frame() in between to carry one over to the other.
class InputModel : public ::testing::Test {
 protected:
  testing::ScopedWorld sw;
  void Frame() { sw.Frames(1); }  // 0.02 s in lockstep
};

TEST_F(InputModel, KeyEdgesLastOneFrameEvenForATapBetweenFrames) {
  ASSERT_TRUE(InputFeed::SetKey("Space", true));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "nothing changes until the frame samples";
  Frame();
  EXPECT_TRUE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::GetKey("space"));
  InputFeed::SetKey("space", false);
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Frame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));

  // Down and up before one frame: down in this frame, up in the next.
  InputFeed::SetKey("m", true);
  // Press and release both arrive before a frame samples them. Neither may be lost, so the release
  // is held over: GetKeyDown is true after the first Frame() and GetKeyUp after the second.
  InputFeed::SetKey("m", false);
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::M));
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::M));

  // An unknown key name is refused by return value on the feed side, while reading it through
  // Input gives false and logs an error that names it.
  EXPECT_FALSE(InputFeed::SetKey("hyperspace", true));
  Log::Capture cap;
  EXPECT_FALSE(Input::GetKey("hyperspace"));
  EXPECT_TRUE(cap.Contains("hyperspace", LogLevel::Error));
  EXPECT_EQ(KeyFromName("LEFT SHIFT"), KeyCode::LeftShift);
  EXPECT_EQ(KeyFromName("UpArrow"), KeyCode::UpArrow);
  EXPECT_EQ(KeyFromName("up"), KeyCode::UpArrow);
}

TEST_F(InputModel, AxesRampWithSensitivityFallWithGravityAndSnap) {
  Input::UseDefaultMap();
  InputFeed::SetKey("d", true);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.06f, 1e-5) << "sensitivity 3 over 0.02 s";
  // Thirty more steps of 0.06 would add 1.8, so the value has to stop at the limit of 1.
  sw.Frames(30);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
  // Reversing snaps through zero at once.
  InputFeed::SetKey("d", false);
  // Without the snap, one step down from 1 would leave about 0.94. With it the value restarts at 0
  // and takes one step the other way, to -0.06.
  InputFeed::SetKey("left", true);
  Frame();
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.06f, 1e-5);
  // Both directions held read as none, and the value falls back by gravity.
  sw.Frames(5);
  InputFeed::SetKey("right", true);
  // Six frames of holding left have brought the axis to about -0.36. With both keys down gravity
  // moves it one step of 3 * 0.02 towards zero, to about -0.30.
  float before = Input::GetAxis("Horizontal");
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 0);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), before + 0.06f, 1e-5);
  InputFeed::SetKey("w", true);
  Frame();
  EXPECT_TRUE(Input::GetAxis("Vertical") > 0);
  // One key feeds two entries of the default map here, the Handbrake button and the Jump axis.
  InputFeed::SetKey("space", true);
  Frame();
  EXPECT_TRUE(Input::GetButtonDown("Handbrake"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Jump"), 1) << "button axes jump straight to 1";

  Log::Capture cap;
  EXPECT_EQ(Input::GetAxis("Throttle"), 0);
  EXPECT_EQ(Input::GetAxis("Throttle"), 0);
  EXPECT_EQ(cap.Count(LogLevel::Error), 1) << "a missing axis is reported once";
}

TEST_F(InputModel, MapComesFromAssetsAndABadMapSaysWhere) {
  // The process id in the folder name keeps test processes that run side by side out of each
  // other's files.
  auto root = std::filesystem::temp_directory_path() / ("offroad-input-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  Assets::SetRoot(root.string());
  {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before anything reads it.
    std::ofstream(root / "input.json") << R"({"axes": [{"name": "Steer", "positive": ["e"], "negative": ["q"],
                                             "sensitivity": 1000, "gravity": 1000}]})";
  }
  InputFeed::SetKey("q", true);
  Frame();
  // No LoadMap call was needed: input.json is picked up from the asset root. Sensitivity 1000 over
  // 0.02 s is a step of 20, so the axis reaches its limit of -1 in one frame.
  EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), -1);

  {
    std::ofstream(root / "bad.json") << R"({"axes": [{"name": "Steer", "positive": ["warp"]}]})";
  }
  std::string err;
  EXPECT_FALSE(Input::LoadMap((root / "bad.json").string(), &err));
  EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
  EXPECT_NE(err.find("'Steer'"), std::string::npos) << err;
  EXPECT_NE(err.find("warp"), std::string::npos) << err;
  // Key q is still held, and only the earlier map binds it to Steer. A half-applied bad map would
  // read 0 here.
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Steer"), -1) << "the loaded map stays";
  std::filesystem::remove_all(root);

  // The shipped map is the built-in one.
  Input::UseDefaultMap();
  auto builtIn = Input::axisNames();
  // The axis names have to match the built-in map, so an axis added to one must be added to the
  // other.
  ASSERT_TRUE(Input::LoadMap(std::string(OFFROAD_SOURCE_DIR) + "/assets/input.json", &err)) << err;
  EXPECT_EQ(Input::axisNames(), builtIn);
}

TEST_F(InputModel, MouseAxesReadThisFramesMove) {
  Input::UseDefaultMap();
  InputFeed::SetMousePosition({100, 100});
  // This frame fixes the starting point. The next one then sees a move of (30, -10) pixels, which
  // gives 3 and -1.
  Frame();
  InputFeed::SetMousePosition({130, 90});
  InputFeed::AddMouseScroll({0, 2});
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3) << "pixels times 0.1, unclamped";
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -1);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0) << "no move, no value: nothing is smoothed";
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);

  auto root = std::filesystem::temp_directory_path() / ("offroad-mouse-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root);
  std::ofstream(root / "bad.json") << R"({"axes": [{"name": "Look", "mouse": "z"}]})";
  std::string err;
  // The mouse source "z" is not accepted, and the message quotes the field at fault.
  EXPECT_FALSE(Input::LoadMap((root / "bad.json").string(), &err));
  EXPECT_NE(err.find("'mouse'"), std::string::npos) << err;
  std::filesystem::remove_all(root);
}

TEST_F(InputModel, TouchPhasesAndDeltas) {
  InputFeed::TouchBegin(3, {100, 200});
  Frame();
  // GetTouch takes an index from 0 to touchCount() - 1, not a finger id: finger 3 is found at
  // index 0.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  InputFeed::TouchMove(3, {130, 190});
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -10));
  InputFeed::TouchBegin(4, {5, 5});
  // Like the tapped key, this touch shows Began in the coming frame and Ended in the one after,
  // though it is already over.
  InputFeed::TouchEnd(4);  // a tap shorter than a frame
  InputFeed::TouchEnd(3);
  Frame();
  // A finger still counts in the frame it ends, so fingers 3 and 4 are both listed.
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  Frame();
  // Finger 3 has now left the list and finger 4 has moved from index 1 to index 0, so an index
  // does not identify a finger across frames.
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 4);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  Log::Capture cap;
  // An index past the end gives a touch with finger id 0 and logs an error.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_TRUE(cap.Contains("GetTouch", LogLevel::Error));
}

TEST_F(InputModel, TiltMouseAndResetBetweenTests) {
  InputFeed::SetTilt(-0.4f);
  InputFeed::SetMousePosition({10, 20});
  InputFeed::SetMouseButton(0, true);
  Frame();
  EXPECT_FLOAT_EQ(Input::acceleration().x, -0.4f);
  EXPECT_EQ(Input::mousePosition(), Vector3(10, 20, 0));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetButton("Fire1"));
  ResetAllStatics();
  EXPECT_EQ(Input::acceleration(), Vector3(0, 0, 0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // Input samples the feed again in this frame. A button still held in the feed would come back
  // here even though the reset had cleared the sampled state.
  Frame();
  EXPECT_FALSE(Input::GetMouseButton(0)) << "the feed was cleared too";
}

}  // namespace
}  // namespace eng
