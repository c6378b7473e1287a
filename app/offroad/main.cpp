#include <csignal>
#include <iostream>

#include "platform/log/log.h"
#include "platform/window/window.h"
#include "player_car/player_car_host.h"
#include "runner.h"
#include "vehicle/wheel_ray_pass.h"
#include "world/runner_hooks.h"
#include "world/traffic_component.h"

namespace {

// The runner's view of the window.
class WindowFrontEnd final : public offroad::runner::FrontEnd {
 public:
  explicit WindowFrontEnd(eng::win::Window& w) : w_(w) {}
  bool PumpEvents() override { return w_.PumpEvents(); }
  void RequestScreenshot(const std::string& path) override { w_.RequestScreenshot(path); }
  bool SaveScreenshot(const std::string& path, std::string& error) override { return w_.SaveScreenshot(path, error); }

 private:
  eng::win::Window& w_;
};

}  // namespace

int main(int argc, char** argv) {
  // Past the file size limit a write fails with EFBIG, which the store and
  // the cloud report; the signal would kill the game without a word.
  std::signal(SIGXFSZ, SIG_IGN);
  offroad::runner::Options opt;
  std::string error;
  bool help = false;
  if (!offroad::runner::ParseOptions(argc, argv, opt, error, help)) {
    std::cerr << "offroad: " << error << "\n" << offroad::runner::Usage();
    return offroad::runner::kExitBadCommandLine;
  }
  if (help) {
    std::cout << offroad::runner::Usage();
    return 0;
  }
  // The player's car and the day clock, once a second.
  opt.status = [] {
    std::string line = offroad::PlayerCarStatusLine();
    const std::string clock = offroad::WorldClockStatus();
    if (!clock.empty()) line += (line.empty() ? "" : " ") + clock;
    const std::string traffic = offroad::TrafficStatus();
    if (!traffic.empty()) line += (line.empty() ? "" : " ") + traffic;
    return line;
  };
  opt.playerCar = [](float& x, float& y, float& z, float& fx, float& fz, float& speed, bool& taken) {
    offroad::PlayerCarPose p;
    if (!offroad::ReadPlayerCarPose(p)) return false;
    x = p.x, y = p.y, z = p.z, fx = p.forwardX, fz = p.forwardZ, speed = p.speed, taken = p.inVenue;
    return true;
  };
  opt.teleport = offroad::TeleportPlayerCar;
  // Every wheel's rays go out together before each fixed step (Run puts the
  // physics in beside it).
  offroad::InstallWheelRayPass();
  offroad::SetTrafficAllowed(opt.traffic == 1 || (opt.traffic == -1 && opt.script.empty()));
  if (opt.headless) return offroad::runner::Run(opt);
  std::string why;
  if (!eng::win::Window::DisplayAvailable(&why)) {
    if (!opt.screenshot.empty()) std::cerr << "offroad: " << why << "\n";
    return offroad::runner::Run(opt);
  }
  eng::win::Window window;
  if (!window.Open(eng::win::WindowOptions{}, error)) {
    std::cerr << "offroad: no window (" << error << "); running headless\n";
    return offroad::runner::Run(opt);
  }
  WindowFrontEnd fe(window);
  const int rc = offroad::runner::Run(opt, &fe);
  window.Close();
  return rc;
}
