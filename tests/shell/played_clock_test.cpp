// The played-seconds clock: stepping, store writes, the single instance.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "shell/content_manager.h"
#include "shell/my_real_time_played.h"

namespace offroad {
namespace {
using namespace eng;

// The component is added while the object is inactive, so its start-up code runs at
// SetActive(true) with everything in place. Anything the clock should find in the store must be
// written before this call.
MyRealTimePlayed* MakeClock() {
  GameObject* go = GameObject::Create("Clock");
  go->SetActive(false);
  auto* c = go->AddComponent<MyRealTimePlayed>();
  go->SetActive(true);
  return c;
}

TEST(PlayedClock, StepsOfFiveInUnscaledTimeAtMostOnePerFrame) {
  struct Case {
    double frame;
    int frames;
    int added;
  };
  const Case cases[] = {
      {12.0, 1, 5},   // a long frame is one step, not two
      {0.3, 17, 5},   // 5.1 s: one step, the 0.1 s is dropped
      {0.3, 16, 0},   // 4.8 s: not yet
      {0.3, 34, 10},  // the remainder of the first step is not carried
  };
  for (const Case& c : cases) {
    // A new world for each case, so no part-finished step carries over from the case before.
    eng::testing::ScopedWorld sw(false);
    // Stored before the clock is made, because the clock takes its starting total from this key.
    PlayerPrefs::SetInt("TotalTimePlayed", 100);
    MyRealTimePlayed* clock = MakeClock();
    sw.Frames(c.frames, c.frame);
    EXPECT_EQ(clock->myRealtime, 100 + c.added) << c.frame << " s x " << c.frames;
    EXPECT_EQ(MyRealTimePlayed::myRealtimeStatic, clock->myRealtime);
  }
}

TEST(PlayedClock, CountsWhilePausedAndStoresEveryTwentyScaledSeconds) {
  eng::testing::ScopedWorld sw(false);
  MyRealTimePlayed* clock = MakeClock();
  // This is 79 frames of 0.25 s, a step that binary floating point holds exactly, so no rounding
  // moves the 20 s boundary. Three steps of five have been counted by now, but nothing is stored.
  sw.Seconds(19.75, 0.25);
  EXPECT_FALSE(PlayerPrefs::HasKey("TotalTimePlayed")) << "the first write comes after one period";
  // Two more frames reach 20.25 s, past both the fourth step and the first write, so the stored
  // value has to include that step.
  sw.Seconds(0.5, 0.25);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 20);
  // With game time stopped, 30 s of unscaled time still give six steps, 20 + 30 = 50, while the
  // stored value stays at 20.
  Time::timeScale = 0;
  sw.Seconds(30, 0.25);
  EXPECT_EQ(clock->myRealtime, 50) << "the count runs in unscaled time";
  EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 20) << "the periodic write waits for game time";
  World::Get().Quit();
  EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 50) << "quitting stores the count";
}

// A wipe of the store keeps the total: it is written again in the same frame,
// so the frame's commit holds both.
TEST(PlayedClock, AWipeOfTheStoreWritesTheTotalBackAtOnce) {
  eng::testing::ScopedWorld sw(false);
  PlayerPrefs::SetInt("TotalTimePlayed", 300);
  PlayerPrefs::SetInt("Other", 1);
  MyRealTimePlayed* clock = MakeClock();
  // A single 6 s frame adds one step, so the total in memory is 305 while the last stored value is
  // 300. The write-back must therefore come from the running count.
  sw.Frames(1, 6);
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("Other"));
  EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), clock->myRealtime);
  EXPECT_EQ(clock->myRealtime, 305);
  Destroy(clock->gameObject());
  // Destruction takes effect with the frame, so one has to pass before the second wipe.
  sw.Frames(1);
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("TotalTimePlayed")) << "a destroyed clock no longer listens";
}

TEST(PlayedClock, SetAndGetStoreAtOnce) {
  eng::testing::ScopedWorld sw(false);
  MyRealTimePlayed* clock = MakeClock();
  clock->SetTimePlayed(900);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 900);
  // Six seconds are far short of the 20 s write period, so the 905 found in the store below can
  // only come from the getter's own write.
  sw.Frames(1, 6);
  EXPECT_EQ(clock->GetTimePlayedAndUpdateStoredKeys(), 905);
  EXPECT_EQ(PlayerPrefs::GetInt("TotalTimePlayed"), 905);
}

// A second copy in a later scene removes itself; the first keeps its state.
TEST(PlayedClock, SecondInstanceAcrossASceneLoadRemovesItself) {
  namespace fs = std::filesystem;
  eng::testing::ScopedWorld sw(false);
  // The process id keeps test runs going on at the same time out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("offroad-shell-clock-" + std::to_string(::getpid()));
  fs::create_directories(root / "scenes");
  const char* scene = R"({"objects": [
    {"id": 1, "name": "Services", "components": [{"type": "MyRealTimePlayed"}, {"type": "ContentManager",
       "cars": [{"resourceNameCar": "Cars/A", "needPointsForCar": 5}]}]},
    {"id": 2, "name": "Local"}]})";
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // before the scene list is read.
  std::ofstream(root / "scenes" / "index.json") << R"({"scenes": ["A", "B"]})";
  std::ofstream(root / "scenes" / "A.json") << scene;
  std::ofstream(root / "scenes" / "B.json") << scene;
  Assets::SetRoot(root.string());
  ASSERT_TRUE(World::Get().LoadSceneList(nullptr));
  std::string err;
  ASSERT_TRUE(World::Get().LoadSceneNow("A", &err)) << err;
  Ref<MyRealTimePlayed> first = MyRealTimePlayed::obj;
  Ref<ContentManager> catalogue = ContentManager::obj;
  ASSERT_TRUE(first && catalogue);
  // Values that differ from the scene file mark the first instances: if B's copy had won, the car
  // would need 5 points again instead of 7.
  first->myRealtime = 300;
  catalogue->cars[0].needPointsForCar = 7;

  SceneManager::LoadScene("B");
  // The load does not happen inside LoadScene; these frames let scene B come in and the duplicates
  // go before the checks.
  sw.Frames(2, 0.1);
  EXPECT_EQ(MyRealTimePlayed::obj, first);
  EXPECT_EQ(first->myRealtime, 300);
  EXPECT_EQ(FindObjectsOfType<MyRealTimePlayed>().size(), 1u);
  EXPECT_EQ(ContentManager::obj, catalogue);
  EXPECT_EQ(catalogue->cars[0].needPointsForCar, 7);
  EXPECT_EQ(FindObjectsOfType<ContentManager>().size(), 1u);
  EXPECT_NE(GameObject::Find("Local"), nullptr) << "the new scene's own objects load";
  fs::remove_all(root);
}

}  // namespace
}  // namespace offroad
