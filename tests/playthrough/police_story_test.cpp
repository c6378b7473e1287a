// The police story's first mission played through the game binary: the
// patrol car swapped in at the police garage, the sighting, the chase to the
// crash, the landed crew, the scientist, and the patrol car handed back.
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/run_command.h"
#include "platform/testing/temp_dir.h"

namespace offroad {
namespace {

TEST(PoliceStory, TheUfoIsChasedToItsCrashAndThePatrolCarGoesBackToTheGarage) {
  const std::string assets = OFFROAD_SOURCE_DIR "/assets";
  const std::string data = eng::testing::FreshDir("police-story").string();
  int rc = -1;
  const std::string out = eng::testing::RunGame("--headless --strict --dt 0.05 --assets " + assets + " --data-dir " + data +
                                                    " --script " + assets + "/scripts/police-story.txt --load-store " +
                                                    assets + "/scripts/police-story.json",
                                                rc);
  ASSERT_EQ(rc, 0) << out;
  size_t at = 0;
  for (const char* step : {"missions: mission 64 accepted", "car spawned: MissionCars/PatrolCar",
                           "missions: mission 64 checkpoint 0 passed",
                           "tap Canvas/Panels/Cutscene1Tutorial/CloseButton",
                           "missions: mission 64 checkpoint 1 passed", "tap Canvas/Panels/Cutscene3Tutorial/CloseButton",
                           "missions: mission 64 checkpoint 2 passed", "car spawned: Cars/Hatchback",
                           "missions: mission 64 completed: +"}) {
    at = out.find(step, at);
    ASSERT_NE(at, std::string::npos) << step << "\n" << out;
  }
}

}  // namespace
}  // namespace offroad
