#include "runner.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "input_driver.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/services/services.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "script.h"

namespace offroad::runner {
namespace fs = std::filesystem;
using namespace eng;

const char* Usage() {
  return "usage: offroad [--headless] [--dt SECONDS] [--frames N] [--seed N] [--scene NAME]\n"
         "               [--script FILE] [--data-dir DIR] [--load-store FILE] [--dump-store]\n"
         "               [--assets DIR]\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error, bool& help) {
  help = false;
  auto value = [&](int& i, const char* flag, std::string& v) {
    if (i + 1 >= argc) {
      error = std::string(flag) + " needs a value";
      return false;
    }
    v = argv[++i];
    return true;
  };
  auto number = [&](const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i], v;
    double d = 0;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--headless") {
      out.headless = true;
    } else if (a == "--dump-store") {
      out.dumpStore = true;
    } else if (a == "--dt") {
      if (!value(i, "--dt", v)) return false;
      if (!number(v, d) || !(d > 0 && d <= 1)) return error = "--dt must be a number of seconds in (0, 1]", false;
      out.dt = d;
    } else if (a == "--frames") {
      if (!value(i, "--frames", v)) return false;
      if (!number(v, d) || d < 0 || d != double(long(d)) || d > 1e9) return error = "--frames must be a whole number", false;
      out.frames = int(d);
    } else if (a == "--seed") {
      if (!value(i, "--seed", v)) return false;
      if (!number(v, d) || d != double(long(d)) || d < -2147483648.0 || d > 2147483647.0)
        return error = "--seed must be a whole number", false;
      out.seed = int(d);
    } else if (a == "--scene") {
      if (!value(i, "--scene", out.scene)) return false;
    } else if (a == "--script") {
      if (!value(i, "--script", out.script)) return false;
    } else if (a == "--data-dir") {
      if (!value(i, "--data-dir", out.dataDir)) return false;
    } else if (a == "--load-store") {
      if (!value(i, "--load-store", out.loadStore)) return false;
    } else if (a == "--assets") {
      if (!value(i, "--assets", out.assets)) return false;
    } else {
      error = "unknown option '" + a + "'";
      return false;
    }
  }
  return true;
}

namespace {

std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/offroad";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/offroad";
  return "offroad-data";
}

// Script actions in flight: started at their time, ended after their length.
struct Playback {
  std::vector<ScriptAction> actions;
  size_t next = 0;
  struct Held {
    ScriptAction action;
    double until;
  };
  std::vector<Held> held;
  int failures = 0;
  bool quit = false;
  bool done() const { return next >= actions.size() && held.empty(); }
};

void Advance(Playback& pb, InputDriver& driver, double now) {
  for (size_t i = 0; i < pb.held.size();) {
    if (now + 1e-9 >= pb.held[i].until) {
      driver.End(pb.held[i].action);
      pb.held.erase(pb.held.begin() + long(i));
    } else {
      ++i;
    }
  }
  while (pb.next < pb.actions.size() && pb.actions[pb.next].at <= now + 1e-9) {
    const ScriptAction& a = pb.actions[pb.next++];
    if (a.kind == ScriptAction::Kind::Quit) {
      Log::Info("script line " + std::to_string(a.line) + ": quit");
      pb.quit = true;
      return;
    }
    std::string error;
    if (!driver.Begin(a, error)) {
      ++pb.failures;
      Log::Error("script line " + std::to_string(a.line) + ": " + error);
      continue;
    }
    if (a.kind == ScriptAction::Kind::Hold || a.kind == ScriptAction::Kind::Key) pb.held.push_back({a, a.at + a.duration});
  }
}

}  // namespace

int Run(const Options& opt) {
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (!opt.headless && haveDisplay)
    Log::Warning("this build has no windowed front-end; running headless");

  if (!opt.assets.empty()) Assets::SetRoot(opt.assets);
  const std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  std::error_code ec;
  fs::create_directories(fs::path(dataDir) / "logs", ec);
  fs::create_directories(fs::path(dataDir) / "cloud", ec);
  if (ec) {
    std::cerr << "offroad: cannot create the data folder " << dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  Log::OpenFile((fs::path(dataDir) / "logs" / "offroad.log").string());
  Services::SetDataDir(dataDir);

  auto store = std::make_unique<SqlitePrefStore>((fs::path(dataDir) / "prefs.db").string());
  if (!store->isOpen()) {
    std::cerr << "offroad: cannot open the store in " << dataDir << "\n";
    return 1;
  }
  PlayerPrefs::SetBackend(std::move(store));
  if (!opt.loadStore.empty()) {
    std::string text, error;
    if (!ReadFileBytes(opt.loadStore, text)) {
      std::cerr << "offroad: cannot read " << opt.loadStore << "\n";
      return 1;
    }
    if (!PrefsMergeJson(PlayerPrefs::Backend(), text, &error)) {
      std::cerr << "offroad: " << opt.loadStore << ": " << error << "\n";
      return 1;
    }
    PlayerPrefs::Save();
  }

  Playback pb;
  if (!opt.script.empty()) {
    std::string text;
    if (!ReadFileBytes(opt.script, text)) {
      std::cerr << "offroad: cannot read the script " << opt.script << "\n";
      return 1;
    }
    std::vector<ScriptError> errors;
    pb.actions = ParseScript(text, errors);
    for (auto& e : errors) {
      Log::Error(opt.script + ":" + std::to_string(e.line) + ": " + e.message);
      ++pb.failures;
    }
  }

  // The chosen language is kept in the store, so it is read after the store.
  Localization::LoadFolder(Assets::Path("localization"));
  Localization::LoadStoredLanguage();

  if (opt.seed) Random::InitState(*opt.seed);
  World& world = World::Get();
  auto clock = std::make_shared<SimulatedClock>();
  world.SetClock(clock);
  world.lockstep = false;

  std::string error;
  if (std::string map = Assets::Path("input.json"); fs::exists(map) && !Input::LoadMap(map, &error)) Log::Error(error);
  if (!world.LoadSceneList(&error)) {
    std::cerr << "offroad: " << error << "\n";
    return 1;
  }
  std::string scene = opt.scene;
  if (scene.empty()) {
    if (world.sceneList().empty()) {
      std::cerr << "offroad: the scene list is empty\n";
      return 1;
    }
    scene = world.sceneList().front();
  }
  if (!world.LoadSceneNow(scene, &error)) {
    std::cerr << "offroad: " << error << "\n";
    return 1;
  }
  Log::Info("scene " + scene + " loaded");

  InputDriver driver;
  int frame = 0;
  for (; frame < opt.frames; ++frame) {
    clock->Advance(opt.dt);
    Advance(pb, driver, clock->Now());
    if (pb.quit) break;
    world.RunFrame();
    if (world.quitRequested) break;
    if (!opt.script.empty() && pb.done()) {
      ++frame;
      break;
    }
  }
  Log::Info("stopped after " + std::to_string(frame) + " frames (" + std::to_string(clock->Now()) + " s)");
  world.Quit();
  PlayerPrefs::Save();
  if (opt.dumpStore) std::cout << PrefsToJson(PlayerPrefs::Backend()) << std::endl;
  // Before the log file closes, so the warning is kept with the run. Lines the
  // run ended before (frames ran out, quit) were not carried out either.
  const size_t notDone = size_t(pb.failures) + (pb.actions.size() - pb.next);
  if (notDone) Log::Warning(std::to_string(notDone) + " script line(s) were not carried out");
  world.Reset();
  Log::CloseFile();
  return 0;
}

}  // namespace offroad::runner
