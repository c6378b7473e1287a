/*
 * Parses the command line and plays one run of the game from start to exit code. Run sets up
 * folders, log, services, store, script, clock and scene in that order, because later steps read
 * what earlier ones installed. Each frame then moves the clock, lets Advance end and start script
 * lines, steps the drive pilot and the fingers, and only then runs the world, so the frame sees
 * that input. Playback holds the script's state throughout. After the loop the store is saved, and
 * failures and script lines left undone are gathered into the exit code.
 */
#include "runner.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "drive_to.h"
#include "input_driver.h"
#include "platform/audio/audio_out.h"
#include "platform/core/resources.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/math/random.h"
#include "platform/physics/install.h"
#include "platform/render/screen.h"
#include "platform/services/games_service.h"
#include "platform/services/remote_config.h"
#include "platform/services/services.h"
#include "platform/services/services_file.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"
#include "script.h"

namespace offroad::runner {
namespace fs = std::filesystem;
using namespace eng;

namespace {

// A store or a script given on the command line is a few kilobytes; past
// this it is not one (or is a device such as /dev/zero that never ends).
constexpr size_t kMaxInputFileBytes = size_t(4) << 20;

// Succeeds only when strtod used up the whole text: "1.5" passes, "1.5x" stops at the x and fails.
// The empty string needs its own test, since there the end pointer equals the start. strtod also
// takes "inf" and "nan", so callers check the range themselves.
bool ParseNumber(const std::string& s, double& v) {
  char* end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size();
}

// The options, listed once for the parser and --help. A flag has no value;
// the others read the word after them.
struct Option {
  const char* name;
  const char* value;  // null for a flag
  const char* help;
  // Stores the value; false with `error`.
  bool (*set)(Options& o, const std::string& v, std::string& error);
};

// The setters lean on the comma operator: `return e = "...", false` fills in the message and then
// yields false, and `return o.scene = v, true` stores and succeeds. A flag's setter returns the
// value of its own assignment, which is true.
const Option kOptions[] = {
    {"--headless", nullptr, "run without a window, on the simulated clock (also when there is no display)",
     [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
    {"--dt", "SECONDS", "simulated frame time, in (0, 1]; default 1/60 (a window given --dt runs on it\n"
                        "                        too, else on the wall clock)",
     [](Options& o, const std::string& v, std::string& e) {
       double d = 0;
       // Written as a negated range so that NaN, for which every comparison is false, is refused
       // as well.
       if (!ParseNumber(v, d) || !(d > 0 && d <= 1)) return e = "--dt must be a number of seconds in (0, 1]", false;
       o.dt = d;
       // Kept apart from the value because Run gives a window the simulated clock only when the
       // option was really typed, even if it repeats the default.
       o.dtGiven = true;
       return true;
     }},
    {"--frames", "N", "frames to run at most; without it a script runs to its last line, a window until\n"
                      "                        it is closed, and anything else 600 frames",
     [](Options& o, const std::string& v, std::string& e) {
       double d = 0;
       // 2.5 fails because long(2.5) is 2. The upper bound keeps the conversion to int below in
       // range; 0 is allowed and runs no frames.
       if (!ParseNumber(v, d) || d < 0 || d != double(long(d)) || d > 1e9) return e = "--frames must be a whole number", false;
       o.frames = int(d);
       o.framesGiven = true;
       return true;
     }},
    {"--seed", "N", "seeds the random source (a whole number)",
     [](Options& o, const std::string& v, std::string& e) {
       double d = 0;
       if (!ParseNumber(v, d) || d != double(long(d)) || d < -2147483648.0 || d > 2147483647.0)
         return e = "--seed must be a whole number", false;
       o.seed = int(d);
       return true;
     }},
    {"--scene", "NAME", "starts this scene instead of index 0 of assets/scenes/index.json",
     [](Options& o, const std::string& v, std::string&) { return o.scene = v, true; }},
    {"--script", "FILE", "plays an input script (format below)",
     [](Options& o, const std::string& v, std::string&) { return o.script = v, true; }},
    {"--strict", nullptr, "exit with 3 when a script line was not carried out (a bad line, a target\n"
                          "                        that cannot take it, a line the run ended before)",
     [](Options& o, const std::string&, std::string&) { return o.strict = true; }},
    {"--data-dir", "DIR", "the data folder: prefs.db, logs/offroad.log, cloud/; default $XDG_DATA_HOME/offroad",
     [](Options& o, const std::string& v, std::string&) { return o.dataDir = v, true; }},
    {"--cloud-dir", "DIR", "the games service's saved games; default <data-dir>/cloud. Two data folders\n"
                           "                        given one cloud folder play as two devices of one player",
     [](Options& o, const std::string& v, std::string&) { return o.cloudDir = v, true; }},
    {"--load-store", "FILE", "merges a store file (the --dump-store form) into the store before the first\n"
                             "                        frame; a bad file changes nothing and fails the run",
     [](Options& o, const std::string& v, std::string&) { return o.loadStore = v, true; }},
    {"--dump-store", nullptr, "prints what the store holds on disk at exit as one JSON object:\n"
                              "                        {\"key\": {\"type\": \"int\"|\"float\"|\"string\", \"value\": ...}, ...}",
     [](Options& o, const std::string&, std::string&) { return o.dumpStore = true; }},
    {"--screenshot", "FILE", "with a window: writes the last frame as PNG at the end of the run",
     [](Options& o, const std::string& v, std::string&) { return o.screenshot = v, true; }},
    {"--assets", "DIR", "the assets folder; default $OFFROAD_ASSETS, else assets/ beside the executable\n"
                        "                        (or in a folder above it, or ../share/offroad/assets), else above the\n"
                        "                        working folder",
     [](Options& o, const std::string& v, std::string&) { return o.assets = v, true; }},
    {"--services", "FILE", "how the outside services answer: terms, consent, remote values, ads, review,\n"
                           "                        games service (docs/services.md); default: every service answers\n"
                           "                        (assets/services/default.json)",
     [](Options& o, const std::string& v, std::string&) { return o.services = v, true; }},
    {"--traffic", "on|off", "AI traffic on the roads; default on, but off while a script plays unless\n"
                         "                        asked for (so scripted drives meet no traffic)",
     [](Options& o, const std::string& v, std::string& e) {
       if (v != "on" && v != "off") return e = "--traffic must be on or off", false;
       // 1 forces traffic on and 0 forces it off; main reads -1 as no choice made, which means on
       // unless a script is given.
       o.traffic = v == "on" ? 1 : 0;
       return true;
     }},
    {"--audio-out", "FILE.wav", "writes the game's mix as 16-bit PCM at 44100 Hz, rendered on the frame clock\n"
                                "                        (headless runs play no sound otherwise)",
     [](Options& o, const std::string& v, std::string&) { return o.audioOut = v, true; }},
    {"--audio-channels", "N", "channels of --audio-out: 1 or 2 (default)",
     [](Options& o, const std::string& v, std::string& e) {
       if (v != "1" && v != "2") return e = "--audio-channels must be 1 or 2", false;
       o.audioChannels = v == "1" ? 1 : 2;
       return true;
     }},
};

}  // namespace

std::string Usage() {
  std::string out = "usage: offroad [options]\n\nOptions:\n";
  auto line = [&](std::string head, const char* help) {
    head = "  " + head;
    // Help starts in column 24: "  --dt SECONDS" is 14 characters and gets 10 spaces. A head of 24
    // or more puts its help on the next line instead. The line breaks inside the help texts carry
    // the same 24 spaces, so the width must change in both places.
    if (head.size() < 24)
      head.resize(24, ' ');
    else
      head += "\n" + std::string(24, ' ');
    out += head + help + "\n";
  };
  line("--help, -h", "prints this text");
  for (const Option& o : kOptions) line(std::string(o.name) + (o.value ? std::string(" ") + o.value : ""), o.help);
  out += "\n" + ScriptHelp();
  out +=
      "\nExit codes: 0 the run ended; 1 it could not start, the store could not be written (the dump then\n"
      "shows what the disk holds), the cloud save's last upload failed or a remote value was refused;\n"
      "2 a bad command line; 3 under --strict, a script line not carried out.\n"
      "Log lines go to standard error and to <data-dir>/logs/offroad.log.\n";
  return out;
}

// Reads left to right and stops at the first error, with the options before it already stored in
// `out`. A repeated option keeps its last value. Help does not end the scan, so a bad option after
// --help is still an error.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error, bool& help) {
  help = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      help = true;
      continue;
    }
    const Option* opt = nullptr;
    for (const Option& o : kOptions)
      if (a == o.name) opt = &o;
    if (!opt) {
      error = "unknown option '" + a + "'";
      return false;
    }
    std::string v;
    if (opt->value) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      // The next word is taken whatever it looks like: in "--scene --strict" the scene is named
      // "--strict" and the flag is not set.
      v = argv[++i];
    }
    if (!opt->set(out, v, error)) return false;
  }
  return true;
}

namespace {

// A variable that is set but empty counts as unset. With neither variable the folder is relative
// to the working folder.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/offroad";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/offroad";
  return "offroad-data";
}

// Script actions in flight: started at their time, ended after their length.
struct Playback {
  std::vector<ScriptAction> actions;
  // Index of the first line not yet taken. Lines before it were started, finished or failed; at
  // the end of the run those from here on count as not carried out.
  size_t next = 0;
  struct Held {
    ScriptAction action;
    double until;
  };
  std::vector<Held> held;
  std::vector<int> failed;  // lines not carried out, in the order they failed
  bool quit = false;
  // Negative means that no wait is being counted.
  double readySince = -1;  // when the lines before a '+' line were all carried out
  // Whether the line taken last was a drive, which decides if a following '+0' drive joins its
  // route.
  bool lastWasDrive = false;
  DrivePilot pilot;
  std::function<bool(float, float, std::string&)> teleport;
  bool done() const { return next >= actions.size() && held.empty() && !pilot.busy(); }
};

// Ends what has run its length, then takes lines in script order until one has to wait. Ending
// comes first so that a relative line can start in the very frame its predecessor ends. An early
// return leaves `next` on the waiting line, and everything after it waits too.
void Advance(Playback& pb, InputDriver& driver, FrontEnd* fe, double now) {
  for (size_t i = 0; i < pb.held.size();) {
    // The slack absorbs rounding: a clock summed from steps of 1/60 can land a hair below the
    // planned time, which would otherwise cost one more frame.
    if (now + 1e-9 >= pb.held[i].until) {
      driver.End(pb.held[i].action);
      pb.held.erase(pb.held.begin() + long(i));
    } else {
      ++i;
    }
  }
  while (pb.next < pb.actions.size() && pb.actions[pb.next].at <= now + 1e-9) {
    // A '+0' drive right after a drive joins its queue, so a route is driven through.
    const ScriptAction& head = pb.actions[pb.next];
    // Without this a '+0' drive would wait for the pilot to be idle, and the car would brake to a
    // stop at each point of the route.
    const bool joinsRoute = head.kind == ScriptAction::Kind::DriveTo && head.after == 0 && pb.lastWasDrive;
    if (head.relative && !joinsRoute) {
      if (pb.pilot.busy() || !pb.held.empty()) {
        // Something is still running, so the wait must start over once it is finished.
        pb.readySince = -1;
        return;
      }
      // The wait counts from the first frame that finds everything finished: for a '+2' line, if
      // that is at 10.0, it starts at 12.0.
      if (pb.readySince < 0) pb.readySince = now;
      if (now + 1e-9 < pb.readySince + head.after) return;
    }
    // Cleared for each line taken, so the next relative line counts its own wait. Two taps marked
    // '+1' after an idle moment at 10.0 go off at 11.0 and 12.0.
    pb.readySince = -1;
    const ScriptAction& a = pb.actions[pb.next++];
    pb.lastWasDrive = a.kind == ScriptAction::Kind::DriveTo;
    if (a.kind == ScriptAction::Kind::Quit) {
      Log::Info("script line " + std::to_string(a.line) + ": quit");
      // Run leaves its loop on this flag before the frame is played, so lines at the same time as
      // the quit but below it are not started.
      pb.quit = true;
      return;
    }
    if (a.kind == ScriptAction::Kind::Screenshot) {
      if (fe) {
        fe->RequestScreenshot(a.target);
      } else {
        // Noted and passed over: a failed line does not stop the script, and it changes the exit
        // code only under --strict.
        pb.failed.push_back(a.line);
        Log::Error("script line " + std::to_string(a.line) + ": a screenshot needs a window");
      }
      continue;
    }
    std::string error;
    if (a.kind == ScriptAction::Kind::DriveTo) {
      pb.pilot.Queue(a, now);
      continue;
    }
    if (a.kind == ScriptAction::Kind::Teleport) {
      // The car leaves the road it was driving: drives queued before this
      // line are dropped; those after it (even at the same time) stand.
      pb.pilot.Cancel(a.line);
      if (!pb.teleport || !pb.teleport(a.x, a.z, error)) {
        pb.failed.push_back(a.line);
        Log::Error("script line " + std::to_string(a.line) + ": teleport: " + (error.empty() ? "not available" : error));
      }
      continue;
    }
    if (!driver.Begin(a, error)) {
      pb.failed.push_back(a.line);
      Log::Error("script line " + std::to_string(a.line) + ": " + error);
      continue;
    }
    // These kinds need a later End; the others are over once Begin returns. The end time is the
    // planned start plus the length, the same two numbers InputDriver::Step uses for a drag's
    // progress, so a drag is full length just when it is due to end.
    if (a.kind == ScriptAction::Kind::Hold || a.kind == ScriptAction::Kind::Key || a.kind == ScriptAction::Kind::Drag ||
        a.kind == ScriptAction::Kind::MouseDrag)
      pb.held.push_back({a, a.at + a.duration});
  }
}

}  // namespace

// Returns the process's exit code. Failures during setup return at once; after the frame loop
// nothing returns early, so saving, the dump and the closing reports all happen even when one of
// them fails.
int Run(const Options& opt, FrontEnd* fe) {
  // Checked before anything is created, so this mistake leaves no folders or log behind.
  if (!opt.screenshot.empty() && !fe) {
    std::cerr << "offroad: --screenshot needs a window (a display, and no --headless)\n";
    return kExitBadCommandLine;
  }

  if (!opt.assets.empty()) Assets::SetRoot(opt.assets);
  const std::string dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  std::error_code ec;
  // A folder that already exists is no error here. The log file goes inside it, which is why
  // failures up to this point are written straight to standard error.
  fs::create_directories(fs::path(dataDir) / "logs", ec);
  if (ec) {
    std::cerr << "offroad: cannot create the data folder " << dataDir << ": " << ec.message() << "\n";
    return 1;
  }
  Log::OpenFile((fs::path(dataDir) / "logs" / "offroad.log").string());
  // Two data folders given one cloud folder play as two devices of a player.
  const std::string cloudDir = opt.cloudDir.empty() ? (fs::path(dataDir) / "cloud").string() : opt.cloudDir;
  fs::create_directories(cloudDir, ec);
  if (ec) {
    std::cerr << "offroad: cannot create the cloud folder " << cloudDir << ": " << ec.message() << "\n";
    return 1;
  }
  Services::SetDataDir(dataDir);
  LocalGamesService::SetCloudDir(cloudDir);
  {
    // How terms, consent, remote values, ads and review answer in this run.
    std::string error;
    const bool ok = opt.services.empty() ? ServicesFile::Apply("{}", &error) : ServicesFile::Load(opt.services, &error);
    if (!ok) {
      std::cerr << "offroad: services file " << error << "\n";
      return 1;
    }
  }

  auto store = std::make_unique<SqlitePrefStore>((fs::path(dataDir) / "prefs.db").string());
  if (!store->isOpen()) {
    std::cerr << "offroad: cannot open the store in " << dataDir << "\n";
    return 1;
  }
  // Ownership passes to PlayerPrefs; `store` is null from here on and the store is reached through
  // PlayerPrefs::Backend().
  PlayerPrefs::SetBackend(std::move(store));
  if (!opt.loadStore.empty()) {
    std::string text, error;
    if (const ReadResult r = ReadFileBounded(opt.loadStore, text, kMaxInputFileBytes); r != ReadResult::Ok) {
      std::cerr << "offroad: " << ReadFailure(r, opt.loadStore, kMaxInputFileBytes) << "\n";
      return 1;
    }
    // Merged before the scene loads, so that components reading the store as they wake already
    // find these values.
    if (!PrefsMergeJson(PlayerPrefs::Backend(), text, &error)) {
      std::cerr << "offroad: " << opt.loadStore << ": " << error << "\n";
      return 1;
    }
    PlayerPrefs::Save();  // a failure is logged, kept pending and counted at exit
  }

  Playback pb;
  if (!opt.script.empty()) {
    std::string text;
    // The file type is tested before reading, which turns away folders and devices; the size limit
    // covers the rest.
    if (!fs::is_regular_file(opt.script, ec) || ReadFileBounded(opt.script, text, kMaxInputFileBytes) != ReadResult::Ok) {
      std::cerr << "offroad: cannot read the script " << opt.script
                << (fs::is_directory(opt.script, ec) ? " (it is a folder)" : "") << "\n";
      return 1;
    }
    std::vector<ScriptError> errors;
    pb.actions = ParseScript(text, errors);
    // Bad lines do not stop the run: the lines that parsed are still played, and the bad ones join
    // the failed list.
    for (auto& e : errors) {
      Log::Error(opt.script + ":" + std::to_string(e.line) + ": " + e.message);
      pb.failed.push_back(e.line);
    }
  }

  // The chosen language is kept in the store, so it is read after the store.
  Localization::LoadFolder(Assets::Path("localization"));
  Localization::LoadStoredLanguage();

  // Tests whether a seed was given, not its value, so --seed 0 seeds too.
  if (opt.seed) Random::InitState(*opt.seed);
  World& world = World::Get();
  InstallPhysics();
  // A window plays in real time unless the run asked for a fixed frame time.
  std::shared_ptr<SimulatedClock> clock;
  // `clock` stays null on the wall clock, and the frame loop uses that to tell whether it must
  // advance time itself.
  if (fe && !opt.dtGiven) world.SetClock(std::make_shared<WallClock>());
  else world.SetClock(clock = std::make_shared<SimulatedClock>());
  world.lockstep = false;

  std::string error;
  // A missing map is accepted in silence; one that fails to load is logged and the run goes on.
  if (std::string map = Assets::Path("input.json"); fs::exists(map) && !Input::LoadMap(map, &error)) Log::Error(error);
  if (!world.LoadSceneList(&error)) {
    std::cerr << "offroad: " << error << "\n";
    return 1;
  }
  // Headless runs see the window's screen, so pixel rules and script
  // offsets mean what they mean under a mouse.
  if (!fe) Screen::SetResolution(kWindowWidth, kWindowHeight);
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
  // After the load, so a run that cannot start leaves no device open; the
  // scene's first sounds start at its first frame's audio stage.
  if (!opt.audioOut.empty() && !AudioOut::OpenLoopback(opt.audioOut, 44100, opt.audioChannels, error)) {
    std::cerr << "offroad: --audio-out: " << error << "\n";
    return 1;
  }
  // With --audio-out the mix goes to the file, so no device is opened. A device that fails to open
  // costs only the sound, not the run.
  if (opt.audioOut.empty() && fe) {
    std::string why;
    if (!AudioOut::OpenDevice(why)) Log::Warning(why + ": the game plays silently");
  }

  InputDriver driver;
  pb.teleport = opt.teleport;
  CarPoseSource carPose;
  if (opt.playerCar)
    carPose = [&](CarPose& p) { return opt.playerCar(p.x, p.y, p.z, p.forwardX, p.forwardZ, p.speed, p.taken); };
  int frame = 0;
  double sinceStatus = 0;
  // A window runs until it is closed, and a script until its last line has
  // been carried out (each drive gives up after its own time-out); --frames
  // ends either sooner.
  const bool endless = (fe || !opt.script.empty()) && !opt.framesGiven;
  // With --frames 0 the body never runs, yet the scene was loaded and the store is still saved and
  // can be dumped.
  for (; endless || frame < opt.frames; ++frame) {
    if (fe && !fe->PumpEvents()) break;
    if (clock) clock->Advance(opt.dt);
    Advance(pb, driver, fe, world.clock().Now());
    // Leaves before the world runs, so this frame is neither played nor counted.
    if (pb.quit) break;
    // Only the front drive steps, so a drive that gives up is the first queued.
    if (std::string error; pb.pilot.busy()) {
      // Read before the step, since the drive may have left the queue by the time it returns
      // false.
      const int front = pb.pilot.lines().front();
      if (!pb.pilot.Step(carPose, world.clock().Now(), error)) {
        pb.failed.push_back(front);
        Log::Error(error);
      }
    }
    // Comes after Advance, so a drag begun in this frame already moves in it.
    driver.Step(world.clock().Now());
    world.RunFrame();
    sinceStatus += Time::deltaTime;
    // Sixty steps of 1/60 may add up to slightly less than 1, hence the slack. The sum restarts
    // from zero, so one very long frame gives one status line, not several.
    if (opt.status && sinceStatus + 1e-6 >= 1.0) {
      sinceStatus = 0;
      if (std::string line = opt.status(); !line.empty()) {
        char t[32];
        std::snprintf(t, sizeof t, "t=%.1f ", world.clock().Now());
        Log::Info(t + line);
      }
    }
    if (world.quitRequested) break;
    // Tested after the world has run, so the effect of the last line gets a full frame. The break
    // skips the loop's own increment, so the frame is counted by hand.
    if (!opt.script.empty() && pb.done()) {
      ++frame;
      break;
    }
  }
  Log::Info("stopped after " + std::to_string(frame) + " frames (" + std::to_string(world.clock().Now()) + " s)");
  bool shotFailed = false;
  if (fe && !opt.screenshot.empty()) {
    std::string shotError;
    shotFailed = !fe->SaveScreenshot(opt.screenshot, shotError);
    if (shotFailed) Log::Error("screenshot " + opt.screenshot + ": " + shotError);
    else Log::Info("screenshot written to " + opt.screenshot);
  }
  // Quitting comes before the save below, so anything stored while the scene shuts down is written
  // with it.
  world.Quit();
  if (AudioOut::IsOpen() && !opt.audioOut.empty())
    Log::Info("audio written to " + opt.audioOut + " (" + std::to_string(AudioOut::renderedFrames()) + " samples)");
  AudioOut::Close();
  PlayerPrefs::Save();
  IPrefStore& prefs = PlayerPrefs::Backend();
  // What reached the disk, not what the run meant to write.
  if (opt.dumpStore) std::cout << PrefsToJson(prefs.StoredEntries()) << std::endl;
  int rc = kExitOk;
  // Counts failed attempts, including those a later save made good. An empty commitError means
  // nothing was lost in the end, but the run still exits with 1.
  if (prefs.failedCommits() > 0) {
    Log::Error("the store could not be written " + std::to_string(prefs.failedCommits()) + " time(s)" +
               (prefs.commitError().empty() ? std::string("; everything was written in the end")
                                            : "; changes were lost: " + prefs.commitError()));
    rc = kExitError;
  }
  if (shotFailed) rc = kExitError;
  // The pointer is null when no local games service is in use, and then there is nothing to
  // report.
  if (auto* games = LocalGamesService::Current(); games && !games->uncommitted().empty()) {
    Log::Error("the cloud save could not be written: its last upload failed");
    rc = kExitError;
  }
  if (auto* remote = LocalRemoteConfig::Current(); remote && remote->rejectedValues() > 0) {
    Log::Error(std::to_string(remote->rejectedValues()) + " remote value(s) were refused");
    rc = kExitError;
  }
  // Before the log file closes, so the warning is kept with the run. Lines the
  // run ended before (frames ran out, quit) were not carried out either.
  std::vector<int> notDone = pb.failed;
  for (size_t i = pb.next; i < pb.actions.size(); ++i) notDone.push_back(pb.actions[i].line);
  for (const auto& h : pb.held) notDone.push_back(h.action.line);  // a hold or key the run ended inside
  for (int line : pb.pilot.lines()) notDone.push_back(line);
  if (!notDone.empty()) {
    std::sort(notDone.begin(), notDone.end());
    std::string which;
    for (int line : notDone) which += (which.empty() ? "" : ", ") + std::to_string(line);
    Log::Warning(std::to_string(notDone.size()) + " script line(s) were not carried out: line" +
                 (notDone.size() > 1 ? "s " : " ") + which);
    // Replaces only a success: a run that also failed to write its store keeps exit code 1, and
    // the undone lines show in the log alone.
    if (opt.strict && rc == kExitOk) rc = kExitScriptNotCarriedOut;
  }
  // The world is torn down while the log is still open, so messages from its teardown reach the
  // file.
  world.Reset();
  Log::CloseFile();
  return rc;
}

}  // namespace offroad::runner
