// The headless runner: its script format, and whole runs of the binary.
#include <gtest/gtest.h>

#include "platform/testing/run_command.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/core/resources.h"
#include "runner.h"
#include "script.h"

namespace offroad::runner {
namespace {

TEST(Script, ParsesEveryActionAndReportsBadLinesByNumber) {
  std::vector<ScriptError> errors;
  auto actions = ParseScript(
      "# comment\n"
      "2 tap Canvas/Menu/Play\n"
      "0.5 hold Controls/Gas 1.5\n"
      "1 key Vertical 2\n"
      "1.5 tilt -0.25\n"
      "3 quit\n"
      "x tap A\n"
      "1 tap\n"
      "1 jump A\n"
      "1 hold A -1\n"
      "\n",
      errors);
  ASSERT_EQ(actions.size(), 5u);
  EXPECT_EQ(actions[0].kind, ScriptAction::Kind::Hold);
  EXPECT_EQ(actions[0].target, "Controls/Gas");
  EXPECT_DOUBLE_EQ(actions[0].duration, 1.5);
  EXPECT_EQ(actions[1].kind, ScriptAction::Kind::Key);
  EXPECT_EQ(actions[2].kind, ScriptAction::Kind::Tilt);
  EXPECT_FLOAT_EQ(actions[2].value, -0.25f);
  EXPECT_EQ(actions[3].kind, ScriptAction::Kind::Tap);
  EXPECT_EQ(actions[3].line, 2);
  EXPECT_EQ(actions[4].kind, ScriptAction::Kind::Quit);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].line, 7);
  EXPECT_EQ(errors[1].line, 8);
  EXPECT_EQ(errors[2].line, 9);
  EXPECT_EQ(errors[3].line, 10);
}

TEST(Script, DriveToAndTeleportTakeAPointAndAnOptionalSpeed) {
  std::vector<ScriptError> errors;
  auto actions = ParseScript(
      "1 drive-to 10 -20.5\n"
      "2 drive-to 3 4 80\n"
      "3 teleport -5 6\n"
      "4 drive-to 1\n"
      "5 drive-to 1 2 0\n"
      "6 teleport 1 2 3\n"
      "7 drive-to a b\n",
      errors);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].kind, ScriptAction::Kind::DriveTo);
  EXPECT_FLOAT_EQ(actions[0].x, 10);
  EXPECT_FLOAT_EQ(actions[0].z, -20.5f);
  EXPECT_FLOAT_EQ(actions[0].value, 40) << "the default speed";
  EXPECT_FLOAT_EQ(actions[1].value, 80);
  EXPECT_EQ(actions[2].kind, ScriptAction::Kind::Teleport);
  EXPECT_FLOAT_EQ(actions[2].x, -5);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0].line, 4);
  EXPECT_EQ(errors[3].line, 7);
}

TEST(Script, DragTakesAnOffsetInPixelsAndATime) {
  std::vector<ScriptError> errors;
  auto actions = ParseScript(
      "1 drag Canvas/HUD/Wheel 150 -20.5 0.5\n"
      "2 drag Canvas/HUD/Wheel 150 0\n"
      "3 drag Canvas/HUD/Wheel 1 2 0\n"
      "4 drag Canvas/HUD/Wheel 10 0 0.5 30\n"
      "5 drag Canvas/HUD/Wheel 10 0 0.5 30 4\n"
      "6 drag Canvas/HUD/Wheel 10 0 0.5 30 4 1\n"
      "7 teleport 1e39 0\n",
      errors);
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_FALSE(actions[0].fromGiven);
  EXPECT_TRUE(actions[1].fromGiven) << "the start point inside the target";
  EXPECT_FLOAT_EQ(actions[1].fromX, 30);
  EXPECT_FLOAT_EQ(actions[1].fromY, 4);
  EXPECT_EQ(actions[0].kind, ScriptAction::Kind::Drag);
  EXPECT_EQ(actions[0].target, "Canvas/HUD/Wheel");
  EXPECT_FLOAT_EQ(actions[0].dx, 150);
  EXPECT_FLOAT_EQ(actions[0].dy, -20.5f);
  EXPECT_DOUBLE_EQ(actions[0].duration, 0.5);
  ASSERT_EQ(errors.size(), 5u) << "a half start point, one word too many, a number past a float";
  EXPECT_EQ(errors[0].line, 2);
  EXPECT_EQ(errors[1].line, 3);
  EXPECT_EQ(errors[2].line, 4);
  EXPECT_EQ(errors[3].line, 6);
  EXPECT_EQ(errors[4].line, 7);
}

TEST(Script, MouseLinesTakeAWindowPointWheelNotchesAndExpectedText) {
  std::vector<ScriptError> errors;
  auto actions = ParseScript(
      "1 mouse-drag 640 300 120 -40 0.5\n"
      "2 scroll -3\n"
      "3 expect Canvas/Panel/Value Two_words\n"
      "4 mouse-drag 640 300 120 0\n"
      "5 scroll up\n"
      "6 expect Canvas/Panel/Value\n",
      errors);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0].kind, ScriptAction::Kind::MouseDrag);
  EXPECT_FLOAT_EQ(actions[0].fromX, 640);
  EXPECT_FLOAT_EQ(actions[0].fromY, 300);
  EXPECT_FLOAT_EQ(actions[0].dx, 120);
  EXPECT_FLOAT_EQ(actions[0].dy, -40);
  EXPECT_DOUBLE_EQ(actions[0].duration, 0.5);
  EXPECT_EQ(actions[1].kind, ScriptAction::Kind::Scroll);
  EXPECT_FLOAT_EQ(actions[1].value, -3);
  EXPECT_EQ(actions[2].kind, ScriptAction::Kind::Expect);
  EXPECT_EQ(actions[2].target, "Canvas/Panel/Value");
  EXPECT_EQ(actions[2].text, "Two words");
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].line, 4);
  EXPECT_EQ(errors[2].line, 6);
}

TEST(Script, PlusTimesFollowTheLineBeforeInFileOrder) {
  std::vector<ScriptError> errors;
  auto actions = ParseScript("4 drive-to 1 2\n+0 drive-to 3 4\n+2.5 tap A\n+x tap B\n+-1 tap C\n", errors);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_FALSE(actions[0].relative);
  EXPECT_TRUE(actions[1].relative);
  EXPECT_DOUBLE_EQ(actions[1].at, 4);
  EXPECT_EQ(actions[2].target, "A");
  EXPECT_DOUBLE_EQ(actions[2].after, 2.5);
  EXPECT_DOUBLE_EQ(actions[2].at, 4);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].line, 4);
}

TEST(Options, RejectsBadValues) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  };
  const Case cases[] = {
      {{"offroad", "--headless", "--frames", "10", "--dt", "0.02", "--seed", "7"}, true},
      {{"offroad", "--frames", "-1"}, false},
      {{"offroad", "--frames"}, false},
      {{"offroad", "--dt", "0"}, false},
      {{"offroad", "--bogus"}, false},
  };
  for (const Case& c : cases) {
    Options o;
    std::string err;
    bool help = false;
    EXPECT_EQ(ParseOptions(int(c.args.size()), c.args.data(), o, err, help), c.ok) << err;
  }
}

// Runs the game; `cwd` and `env` ("NAME=value") change where and how, and
// `prefix` is shell put before the command (limits).
std::string RunBinary(const std::string& args, int& rc, bool withLog = false, const std::string& cwd = "",
                      const std::string& env = "", const std::string& prefix = "") {
  const std::string cmd = prefix + (cwd.empty() ? "" : "cd '" + cwd + "' && ") + (env.empty() ? "" : env + " ") +
                    "exec " + std::string(OFFROAD_BINARY) + " " + args + (withLog ? " 2>&1" : " 2>/dev/null");
  const std::string out = eng::testing::RunCommand(cmd, rc);
  return out;
}

TEST(Binary, SecondRunSeesTheKeysOfTheFirst) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("offroad-run-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string base = "--headless --scene RunCounter --frames 30 --dump-store --data-dir " + dir.string();
  int rc = -1;
  std::string first = RunBinary(base, rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(first.find("\"value\": 1"), std::string::npos) << first;
  std::string second = RunBinary(base, rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(second.find("\"value\": 2"), std::string::npos) << second;

  // Seeded keys arrive before the first frame; a bad file changes nothing.
  std::ofstream(dir / "seed.json") << R"({"RunCount": {"type": "int", "value": 40}, "Name": {"type": "string", "value": "x"}})";
  std::string seeded = RunBinary(base + " --load-store " + (dir / "seed.json").string(), rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(seeded.find("\"value\": 41"), std::string::npos) << seeded;
  std::ofstream(dir / "bad.json") << R"({"RunCount": {"type": "int", "value": "nine"}})";
  RunBinary(base + " --load-store " + (dir / "bad.json").string(), rc);
  EXPECT_NE(rc, 0);
  std::string after = RunBinary(base, rc);
  EXPECT_NE(after.find("\"value\": 42"), std::string::npos) << after;
  fs::remove_all(dir);
}

TEST(Binary, ScriptErrorsAreReportedWithTheirLineAndTheRunGoesOn) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("offroad-script-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << "0.1 tap No/Such/Button\n0.2 nonsense\n0.3 quit\n";
  int rc = -1;
  const std::string args = "--headless --scene RunCounter --data-dir " + dir.string() + " --script " + (dir / "s.txt").string();
  std::string out = RunBinary(args, rc, true);
  EXPECT_EQ(rc, 0) << "without --strict a line not carried out is a warning";
  EXPECT_NE(out.find("script line 1:"), std::string::npos) << out;
  EXPECT_NE(out.find("s.txt:2: unknown action 'nonsense'"), std::string::npos) << out;
  EXPECT_NE(out.find("script line 3: quit"), std::string::npos) << out;
  RunBinary(args + " --strict", rc);
  EXPECT_EQ(rc, kExitScriptNotCarriedOut);
  fs::remove_all(dir);
}


TEST(Binary, ClosingWarningReachesTheLogFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("offroad-warnlog-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "s.txt") << "0.1 tap No/Such/Button\n";
  int rc = -1;
  std::string out = RunBinary("--headless --scene RunCounter --frames 30 --data-dir " + dir.string() + " --script " +
                                  (dir / "s.txt").string(),
                              rc, true);
  EXPECT_EQ(rc, 0);
  const std::string warning = "1 script line(s) were not carried out";
  EXPECT_NE(out.find(warning), std::string::npos) << out;
  std::ifstream log(dir / "logs" / "offroad.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(warning), std::string::npos) << text;
  fs::remove_all(dir);
}

TEST(Binary, ClosingWarningCountsUnreachedLinesAndReachesTheLogFile) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("offroad-unreached-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Ten frames end the run at 1/6 s: line 1 fails, lines 2 and 3 are never reached.
  std::ofstream(dir / "s.txt") << "0.1 tap No/Such/Button\n5 tilt 0.5\n6 quit\n";
  int rc = -1;
  std::string out = RunBinary("--headless --scene RunCounter --frames 10 --data-dir " + dir.string() + " --script " +
                                  (dir / "s.txt").string(),
                              rc, true);
  EXPECT_EQ(rc, 0);
  const std::string warning = "3 script line(s) were not carried out";
  EXPECT_NE(out.find(warning), std::string::npos) << out;
  RunBinary("--strict --headless --scene RunCounter --frames 10 --data-dir " + dir.string() + " --script " +
                (dir / "s.txt").string(),
            rc);
  EXPECT_EQ(rc, kExitScriptNotCarriedOut) << "lines never reached count under --strict too";
  std::ifstream log(dir / "logs" / "offroad.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(warning), std::string::npos) << text;
  fs::remove_all(dir);
}
// A clean temporary folder for one test's runs, removed after.
struct RunDir {
  explicit RunDir(const std::string& name)
      : path(std::filesystem::temp_directory_path() / ("offroad-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~RunDir() { std::filesystem::remove_all(path); }
  std::string operator/(const std::string& f) const { return (path / f).string(); }
  std::filesystem::path path;
};

// The shipped scripts play through whole, as a player would.
// Without a car in the scene a drive gives up at once, and --strict fails the run.
TEST(Binary, DriveToWithoutACarIsNotCarriedOut) {
  RunDir dir("nocar");
  const std::string script = (dir.path / "drive.txt").string();
  std::ofstream(script) << "0.1 drive-to 10 10\n0.2 teleport 0 0\n";
  int rc = -1;
  std::string out = RunBinary("--headless --strict --scene RunCounter --data-dir " + dir.path.string() + " --script " + script, rc, true);
  EXPECT_EQ(rc, 3) << out;
  EXPECT_NE(out.find("no player's car"), std::string::npos) << out;
}

TEST(Binary, APlusLineWaitsForTheDriveBeforeIt) {
  // Drives of a route with '+0' are driven through; the quit waits for the
  // car to have arrived, then the time given.
  RunDir dir("plus");
  const std::string script = (dir.path / "plus.txt").string();
  std::ofstream(script) << "0.5 tap Canvas/StartScreen/PlayButton\n1 drive-to 0 -130 30\n+0 drive-to 0 -145 20\n"
                           "+1.5 quit\n";
  int rc = -1;
  const std::string out = RunBinary("--headless --strict --data-dir " + dir.path.string() + " --load-store " +
                                        OFFROAD_SOURCE_DIR "/assets/scripts/missions.json --script " + script,
                                    rc, true);
  EXPECT_EQ(rc, 0) << out;
  const size_t first = out.find("drive-to 0.0 -130.0: arrived");
  const size_t second = out.find("drive-to 0.0 -145.0: arrived", first);
  const size_t quit = out.find("script line 4: quit", second);
  EXPECT_NE(quit, std::string::npos) << out;
}

// The README's commands, as written there (from the repository's root, with
// no --frames), with only the binary and the data folder put in: each runs
// its script to the end and carries out every line.
TEST(Binary, TheReadmeCommandsRunTheirScriptsToTheEndUnderStrict) {
  const char* commands[] = {
      "--headless --script assets/scripts/first-launch.txt --dump-store",
      "--headless --scene TestGround --script assets/scripts/drive-test.txt",
      "--headless --script assets/scripts/new-player.txt",
      "--headless --load-store assets/scripts/missions.json --script assets/scripts/missions.txt",
  };
  for (const char* c : commands) {
    RunDir dir("readme");
    int rc = -1;
    std::string out = RunBinary(std::string(c) + " --strict --data-dir " + (dir / "data"), rc, true, OFFROAD_SOURCE_DIR);
    EXPECT_EQ(rc, 0) << c << "\n" << out;
    EXPECT_EQ(out.find("not carried out"), std::string::npos) << c << "\n" << out;
  }
}

// A teleport drops the drives queued before it (not those after it); a
// teleport off the map, and a key held past the end of the run, are lines
// not carried out, and the closing warning names every such line.
TEST(Binary, ATeleportCancelsEarlierDrivesAndTheWarningNamesEveryLineNotCarriedOut) {
  RunDir dir("teleport");
  std::ofstream(dir / "s.txt") << "0.1 drive-to 200 200\n0.2 teleport 0 0\n0.2 drive-to 0 30\n0.3 teleport 5000 5000\n"
                                  "0.4 key up 100\n1 quit\n";
  int rc = -1;
  const std::string out = RunBinary("--headless --strict --scene TestGround --data-dir " + (dir / "data") +
                                        " --script " + (dir / "s.txt"),
                                    rc, true);
  EXPECT_EQ(rc, kExitScriptNotCarriedOut) << out;
  EXPECT_NE(out.find("script line 1: drive-to 200.0 200.0: cancelled by the teleport on line 2"), std::string::npos)
      << out;
  // Line 3, of the same time as line 2 but after it, stood until line 4 moved the car.
  EXPECT_NE(out.find("script line 3: drive-to 0.0 30.0: cancelled by the teleport on line 4"), std::string::npos)
      << out;
  EXPECT_NE(out.find("script line 4: teleport: (5000.0, 5000.0) is off the map"), std::string::npos) << out;
  EXPECT_NE(out.find("2 script line(s) were not carried out: lines 4, 5"), std::string::npos) << out;
}

TEST(Binary, HelpDescribesEveryOptionAndTheScript) {
  int rc = -1;
  std::string help = RunBinary("--help", rc);
  EXPECT_EQ(rc, 0);
  for (const char* word : {"--headless", "--dt", "--frames", "--seed", "--scene", "--script", "--strict", "--data-dir",
                           "--load-store", "--dump-store", "--assets", "OFFROAD_ASSETS", "Exit codes"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  for (const ScriptVerb& v : ScriptVerbs())
    EXPECT_NE(help.find(std::string("<seconds> ") + v.name), std::string::npos) << v.name;
}

TEST(Binary, BadInputsFailWithAMessage) {
  RunDir dir("bad");
  std::ofstream(dir / "huge.json") << R"({"RunCount": {"type": "float", "value": 1e400}})";
  struct Case {
    std::string args;
    const char* message;
  };
  const Case cases[] = {
      {"--script " + dir.path.string(), "it is a folder"},
      {"--load-store " + (dir / "huge.json"), "not valid JSON"},
      // Endless input is refused at a size limit, never read into memory.
      {"--load-store /dev/zero", "/dev/zero is larger than"},
      {"--services /dev/zero", "/dev/zero is larger than"},
  };
  for (const Case& c : cases) {
    int rc = -1;
    std::string out = RunBinary("--headless --scene RunCounter --data-dir " + (dir / "data") + " " + c.args, rc, true);
    EXPECT_EQ(rc, kExitError) << c.args << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

// Started from another folder, the game finds its assets beside the
// executable, or where OFFROAD_ASSETS says.
TEST(Binary, FindsItsAssetsFromAnyWorkingFolder) {
  RunDir dir("cwd");
  int rc = -1;
  std::string out = RunBinary("--headless --scene RunCounter --frames 2 --data-dir " + (dir / "data"), rc, true,
                              dir.path.string());
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("scene RunCounter loaded"), std::string::npos) << out;

  std::filesystem::create_directories(dir.path / "mine" / "scenes");
  std::ofstream(dir / "mine/scenes/index.json") << R"({"scenes": ["Only"]})";
  std::ofstream(dir / "mine/scenes/Only.json") << R"({"objects": [{"name": "Alone"}]})";
  out = RunBinary("--headless --frames 2 --data-dir " + (dir / "data"), rc, true, dir.path.string(),
                  "OFFROAD_ASSETS=" + (dir / "mine"));
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("scene Only loaded"), std::string::npos) << out;
}

// A build folder outside the source tree, or an installed copy: the binary
// with no assets above it falls back to the source tree's, and an install's
// <prefix>/share/offroad/assets beside <prefix>/bin comes first.
TEST(Binary, FindsItsAssetsOutsideTheSourceTree) {
  namespace fs = std::filesystem;
  RunDir dir("elsewhere");
  fs::create_directories(dir.path / "bin");
  const fs::path exe = dir.path / "bin" / "offroad";
  std::error_code ec;
  fs::create_hard_link(OFFROAD_BINARY, exe, ec);
  if (ec) fs::copy_file(OFFROAD_BINARY, exe, ec);
  ASSERT_FALSE(ec) << ec.message();
  auto run = [&](int& rc) {
    return eng::testing::RunCommand("cd '" + dir.path.string() + "' && exec '" + exe.string() +
                                        "' --headless --frames 2 --data-dir data 2>&1",
                                    rc);
  };
  int rc = -1;
  std::string out = run(rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("scene Game loaded"), std::string::npos) << out;

  fs::create_directories(dir.path / "share/offroad/assets/scenes");
  std::ofstream(dir / "share/offroad/assets/scenes/index.json") << R"({"scenes": ["Installed"]})";
  std::ofstream(dir / "share/offroad/assets/scenes/Installed.json") << R"({"objects": [{"name": "Alone"}]})";
  out = run(rc);
  EXPECT_EQ(rc, 0) << out;
  EXPECT_NE(out.find("scene Installed loaded"), std::string::npos) << out;
}

// A tap presses where its target is drawn in the 1280x720 screen, through
// the hit test, and its log line names that point; a target a player could
// not press there is a line not carried out, saying what is in the way.
TEST(Binary, TapsPressWhereTheTargetIsDrawnAndNameWhatCoversIt) {
  RunDir dir("taps");
  std::filesystem::create_directories(dir.path / "assets/scenes");
  std::ofstream(dir / "assets/scenes/index.json") << R"({"scenes": ["Taps"]})";
  auto box = [](int id, const char* name, int x, int y, int w, int h, const char* more) {
    return "{\"id\": " + std::to_string(id) + ", \"name\": \"" + name + "\", \"parent\": 1, \"components\": [" +
           "{\"type\": \"RectTransform\", \"anchoredPosition\": [" + std::to_string(x) + ", " + std::to_string(y) +
           "], \"sizeDelta\": [" + std::to_string(w) + ", " + std::to_string(h) + "]}, {\"type\": \"Image\"}" + more + "]}";
  };
  const std::string button = ", {\"type\": \"Button\"}";
  std::ofstream(dir / "assets/scenes/Taps.json")
      << "{\"objects\": [{\"id\": 1, \"name\": \"Canvas\", \"components\": [{\"type\": \"RectTransform\"}, "
         "{\"type\": \"Canvas\"}]}, "
      << box(2, "Play", 100, 100, 200, 80, button.c_str()) << ", " << box(3, "Under", -300, 0, 200, 80, button.c_str())
      << ", " << box(4, "Cover", -300, 0, 300, 300, "") << ", " << box(5, "Far", 2000, 0, 100, 100, button.c_str())
      << ", {\"id\": 6, \"name\": \"Bare\", \"parent\": 1, \"components\": [{\"type\": \"Button\"}]}"
      << ", {\"id\": 7, \"name\": \"World\", \"components\": [{\"type\": \"RectTransform\"}, "
         "{\"type\": \"Canvas\", \"renderMode\": \"WorldSpace\"}]}, "
         "{\"id\": 8, \"name\": \"Sign\", \"parent\": 7, \"components\": [{\"type\": \"RectTransform\"}, "
         "{\"type\": \"Image\"}, {\"type\": \"Button\"}]}"
      << "]}";
  std::ofstream(dir / "s.txt") << "0.1 tap Canvas/Play\n0.2 tap Canvas/Under\n0.3 tap Canvas/Far\n0.4 tap Canvas/Bare\n"
                                  "0.5 tap World/Sign\n0.6 quit\n";
  int rc = -1;
  const std::string out = RunBinary("--headless --strict --assets " + (dir / "assets") + " --data-dir " +
                                        (dir / "data") + " --script " + (dir / "s.txt"),
                                    rc, true);
  EXPECT_EQ(rc, kExitScriptNotCarriedOut) << out;
  // The centre (740, 460) from the bottom left is pixel (740, 260) from the top left.
  EXPECT_NE(out.find("tap Canvas/Play at (740, 260)"), std::string::npos) << out;
  EXPECT_NE(out.find("'Canvas/Under' is covered at (340, 360) by 'Canvas/Cover'"), std::string::npos) << out;
  EXPECT_NE(out.find("'Canvas/Far' lies off the screen"), std::string::npos) << out;
  EXPECT_NE(out.find("'Canvas/Bare' has no rectangle"), std::string::npos) << out;
  EXPECT_NE(out.find("'World/Sign' is on a world-space canvas"), std::string::npos) << out;
}

// A full disk as the process sees it: writes past a size limit fail. The run
// says so and fails, and the dump shows what the disk holds.
TEST(Binary, AStoreThatCannotBeWrittenFailsTheRun) {
  RunDir dir("full");
  const std::string base = "--headless --scene RunCounter --frames 5 --dump-store --data-dir " + (dir / "data");
  int rc = -1;
  RunBinary(base, rc);
  ASSERT_EQ(rc, 0);
  std::ofstream(dir / "big.json") << R"({"Big": {"type": "string", "value": ")" << std::string(256 * 1024, 'x')
                                   << R"("}})";
  // The file size limit's signal would kill the game without a word: it is
  // ignored, and the failed write reported.
  std::string out = RunBinary(base + " --load-store " + (dir / "big.json"), rc, false, "", "", "ulimit -f 128; ");
  EXPECT_EQ(rc, kExitError) << out;
  EXPECT_NE(out.find("\"RunCount\": {\n    \"type\": \"int\",\n    \"value\": 1"), std::string::npos)
      << "the dump shows the count the disk holds:\n" << out;
  EXPECT_EQ(out.find("Big"), std::string::npos) << "nothing that never reached the disk";
}

}  // namespace
}  // namespace offroad::runner

#include "input_driver.h"
#include "platform/input/input.h"
#include "platform/testing/scoped_world.h"

namespace offroad::runner {
namespace {

// Two script lines holding one key overlap: the key stays down until the
// later one ends.
TEST(Driver, OverlappingKeyLinesReleaseAtTheLastEnd) {
  eng::testing::ScopedWorld sw;
  InputDriver d;
  ScriptAction first{ScriptAction::Kind::Key, 0, 2, 0, "w", 1};
  ScriptAction second{ScriptAction::Kind::Key, 1, 2, 0, "w", 2};
  std::string err;
  ASSERT_TRUE(d.Begin(first, err)) << err;
  ASSERT_TRUE(d.Begin(second, err)) << err;
  sw.Frames(1);
  d.End(first);
  sw.Frames(1);
  EXPECT_TRUE(eng::Input::GetKey("w"));
  d.End(second);
  sw.Frames(1);
  EXPECT_FALSE(eng::Input::GetKey("w"));
  ScriptAction bad{ScriptAction::Kind::Key, 0, 1, 0, "nosuchkey", 3};
  EXPECT_FALSE(d.Begin(bad, err));
  EXPECT_NE(err.find("unknown key 'nosuchkey'"), std::string::npos);
}

}  // namespace
}  // namespace offroad::runner

namespace offroad::runner {
namespace {

// A mono 16-bit WAV as the runner writes it, scaled to -1..1.
std::vector<float> ReadMonoWav(const std::string& path, int& rate) {
  std::string b;
  rate = 0;
  if (!eng::ReadFileBytes(path, b) || b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return {};
  auto u16 = [&](size_t at) { return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8; };
  if (u16(22) != 1 || u16(34) != 16) return {};
  rate = int(u16(24) | u16(26) << 16);
  std::vector<float> s((b.size() - 44) / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = float(int16_t(u16(44 + 2 * i))) / 32768.0f;
  return s;
}

// The fundamental of `len` seconds from `at`, by autocorrelation (the first
// peak close to the highest, so a low rumble under the firing pulses does not
// halve the answer); 0 for silence.
float PitchAt(const std::vector<float>& s, int rate, float at, float len) {
  const int step = 4;  // the engine's pitch lies far below a quarter of the rate
  const float r = float(rate) / step;
  std::vector<float> x;
  for (size_t i = size_t(at * rate); i + step < size_t((at + len) * rate) && i + step < s.size(); i += step)
    x.push_back((s[i] + s[i + 1] + s[i + 2] + s[i + 3]) / 4);
  const int minLag = int(r / 110), maxLag = int(r / 20);
  if (int(x.size()) < maxLag + 400) return 0;
  std::vector<float> ac(size_t(maxLag + 1), 0.0f);
  float best = 0;
  for (int lag = minLag; lag <= maxLag; ++lag) {
    double num = 0, e0 = 0, e1 = 0;
    for (size_t i = 0; i + size_t(lag) < x.size(); ++i) {
      num += double(x[i]) * x[i + size_t(lag)];
      e0 += double(x[i]) * x[i];
      e1 += double(x[i + size_t(lag)]) * x[i + size_t(lag)];
    }
    ac[size_t(lag)] = e0 > 0 && e1 > 0 ? float(num / std::sqrt(e0 * e1)) : 0.0f;
    best = std::max(best, ac[size_t(lag)]);
  }
  for (int lag = minLag + 1; lag < maxLag; ++lag)
    if (ac[size_t(lag)] >= 0.85f * best && ac[size_t(lag)] >= ac[size_t(lag - 1)] && ac[size_t(lag)] >= ac[size_t(lag + 1)])
      return r / float(lag);
  return 0;
}

// Mean power at `hz` over the window (Goertzel).
float ToneAt(const std::vector<float>& s, int rate, float at, float len, float hz) {
  const float w = 2 * float(M_PI) * hz / float(rate), c = 2 * std::cos(w);
  float a = 0, b = 0;
  size_t n = 0;
  for (size_t i = size_t(at * rate); i < size_t((at + len) * rate) && i < s.size(); ++i, ++n) {
    const float y = s[i] + c * a - b;
    b = a;
    a = y;
  }
  return n ? (a * a + b * b - c * a * b) / float(n * n) : 0.0f;
}

// Power of the sound's fast changes (a first difference), where a crash's
// crunch stands out from the engine's low growl.
float EdgeAt(const std::vector<float>& s, int rate, float at, float len) {
  double e = 0;
  size_t n = 0;
  for (size_t i = size_t(at * rate) + 1; i < size_t((at + len) * rate) && i < s.size(); ++i, ++n)
    e += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
  return n ? float(e / double(n)) : 0.0f;
}

}  // namespace

// What a player would hear, from the mix the run writes: the engine's pitch
// climbs with the revs in each gear and falls at every upshift, the horn
// sounds while it is held and the crash into the wall is heard.
TEST(Binary, AudioOutCarriesEngineHornAndCrash) {
  RunDir dir("audio");
  const std::string wav = (dir.path / "mix.wav").string();
  int rc = -1;
  std::string out = RunBinary("--headless --strict --scene SoundTrack --frames 1300 --audio-channels 1 --audio-out " +
                                  wav + " --data-dir " + dir.path.string() + " --script " OFFROAD_SOURCE_DIR
                                  "/assets/scripts/engine-sound.txt",
                              rc, true);
  ASSERT_EQ(rc, 0) << out;
  int rate = 0;
  const std::vector<float> s = ReadMonoWav(wav, rate);
  ASSERT_EQ(rate, 44100);
  ASSERT_NEAR(double(s.size()) / rate, 20.0, 0.1) << "the mix runs on the frame clock";

  std::vector<float> track;  // pitch every 50 ms
  const float dt = 0.05f;
  for (float t = 0.6f; t < 11.4f; t += dt) track.push_back(PitchAt(s, rate, t, 0.2f));
  std::string trace;
  for (size_t i = 0; i < track.size(); i += 4) trace += std::to_string(int(track[i])) + " ";
  auto at = [&](float t) { return track[size_t((t - 0.6f) / dt)]; };
  EXPECT_GT(at(2.2f), 1.5f * at(0.8f)) << "first gear revs up\n" << trace;
  int drops = 0;
  for (size_t i = 0; i + 6 < track.size(); ++i) {
    if (track[i] > 0 && track[i + 6] > 0 && track[i + 6] < 0.85f * track[i]) {
      ++drops;
      i += 16;  // one shift
    }
  }
  EXPECT_GE(drops, 3) << "the pitch falls at each upshift\n" << trace;

  const float hornBefore = ToneAt(s, rate, 11.3f, 0.6f, 421) + ToneAt(s, rate, 11.3f, 0.6f, 533);
  const float horn = ToneAt(s, rate, 12.1f, 0.6f, 421) + ToneAt(s, rate, 12.1f, 0.6f, 533);
  EXPECT_GT(horn, 5 * hornBefore) << "the horn sounds while held";
  EXPECT_LT(ToneAt(s, rate, 13.2f, 0.6f, 421) + ToneAt(s, rate, 13.2f, 0.6f, 533), horn / 5) << "and stops";

  float crash = 0;
  for (float t = 14.3f; t < 15.8f; t += 0.05f) crash = std::max(crash, EdgeAt(s, rate, t, 0.1f));
  EXPECT_GT(crash, 2 * EdgeAt(s, rate, 13.6f, 0.6f)) << "the crash is heard";
}

}  // namespace offroad::runner
