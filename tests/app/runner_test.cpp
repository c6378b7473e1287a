// The headless runner: its script format, and whole runs of the binary.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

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

std::string RunBinary(const std::string& args, int& rc, bool withLog = false) {
  std::string cmd = std::string(OFFROAD_BINARY) + " " + args + (withLog ? " 2>&1" : " 2>/dev/null");
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  rc = WEXITSTATUS(pclose(p));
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
  std::string out =
      RunBinary("--headless --scene RunCounter --data-dir " + dir.string() + " --script " + (dir / "s.txt").string(), rc, true);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(out.find("script line 1:"), std::string::npos) << out;
  EXPECT_NE(out.find("s.txt:2: unknown action 'nonsense'"), std::string::npos) << out;
  EXPECT_NE(out.find("script line 3: quit"), std::string::npos) << out;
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
  std::ifstream log(dir / "logs" / "offroad.log");
  std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(warning), std::string::npos) << text;
  fs::remove_all(dir);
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
