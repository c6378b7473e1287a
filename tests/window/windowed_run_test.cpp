// The game binary in a window: --dt puts it on the simulated clock, the
// script's screenshot line and --screenshot write PNGs of what it drew.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/render/image.h"
#include "platform/testing/run_command.h"
#include "platform/window/window.h"

namespace {
namespace fs = std::filesystem;

int RunGame(const std::string& args) {
  int rc = -1;
  eng::testing::RunGame(args, rc);
  return rc;
}

TEST(WindowedRun, WritesTheScriptsScreenshotAndTheLastFrame) {
  std::string why;
  if (!eng::win::Window::DisplayAvailable(&why)) GTEST_SKIP() << "no display: " << why;
  const fs::path dir = fs::temp_directory_path() / ("offroad_windowed_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream(dir / "s.txt") << "0.1 screenshot " << (dir / "mid.png").string() << "\n";
  }
  const int rc = RunGame("--scene Game --dt 0.05 --frames 10 --data-dir " + (dir / "data").string() + " --script " +
                         (dir / "s.txt").string() + " --screenshot " + (dir / "last.png").string());
  EXPECT_EQ(rc, 0);
  for (const char* f : {"mid.png", "last.png"}) {
    std::string error;
    auto img = eng::LoadPng((dir / f).string(), 3, &error);
    ASSERT_TRUE(img) << f << ": " << error;
    EXPECT_EQ(img->width, 1280) << f;
    EXPECT_EQ(img->height, 720) << f;
  }
  // Headless there is no frame to write: the command line is refused.
  EXPECT_NE(RunGame("--headless --scene Game --frames 2 --data-dir " + (dir / "data").string() + " --screenshot " +
                    (dir / "x.png").string()),
            0);
  EXPECT_FALSE(fs::exists(dir / "x.png"));
  fs::remove_all(dir);
}

}  // namespace
