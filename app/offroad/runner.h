#pragma once
// The game's command line and its headless run.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace offroad::runner {

struct Options {
  bool headless = false;
  double dt = 1.0 / 60.0;
  int frames = 600;
  std::optional<int> seed;
  std::string scene;       // empty: index 0 of the scene list
  std::string script;      // input script file
  std::string dataDir;     // empty: the user's data folder
  std::string cloudDir;    // the games service's saved games; empty: <dataDir>/cloud
  std::string loadStore;   // JSON file merged into the store before the first frame
  bool dumpStore = false;  // print the store as JSON at exit
  std::string assets;      // empty: found by Assets::Root()
  bool strict = false;     // a script line not carried out fails the run
  std::string screenshot;  // PNG of the last frame (windowed runs)
  bool dtGiven = false;      // windowed runs: on the simulated clock at dt
  bool framesGiven = false;  // windowed runs: until the window closes otherwise
  std::string services;    // services file (JSON); empty: the services' defaults
  int traffic = -1;         // 1 on, 0 off, -1 not given (off while a script plays)
  std::string audioOut;    // WAV of the game's mix; empty: no sound rendered
  int audioChannels = 2;
  // A line about the game, printed once a second of game time when not empty
  // (the game sets it; the runner knows no cars or clocks).
  std::function<std::string()> status;
  // The player's car for drive-to and teleport, supplied by the game.
  // `taken`: a venue (shop, garage, car service) has the car.
  std::function<bool(float& x, float& y, float& z, float& forwardX, float& forwardZ, float& speed, bool& taken)> playerCar;
  std::function<bool(float x, float z, std::string& error)> teleport;
};

// What a windowed front-end does for a run; a headless run has none.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Before each frame: the window's events into the input model. False once
  // the player closed the window.
  virtual bool PumpEvents() = 0;
  // Written after the next drawn frame.
  virtual void RequestScreenshot(const std::string& path) = 0;
  // The current state drawn once more and written at once.
  virtual bool SaveScreenshot(const std::string& path, std::string& error) = 0;
};

// Exit codes of Run.
// The window's size, which headless runs take as their screen too.
inline constexpr int kWindowWidth = 1280, kWindowHeight = 720;
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;        // could not start, or the store could not be written
inline constexpr int kExitBadCommandLine = 2;
inline constexpr int kExitScriptNotCarriedOut = 3;  // under --strict

// Parses argv; false with `error` for a bad command line. `help` is set for
// --help.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error, bool& help);
// The command line, every option, the script format and the exit codes.
std::string Usage();

// Runs the game, in the front-end's window when one is given; returns the
// process exit code.
int Run(const Options& options, FrontEnd* frontEnd = nullptr);

}  // namespace offroad::runner
