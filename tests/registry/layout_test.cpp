// The shape of the game's sources, which the build alone does not hold: one
// component per file named after it, a floor of the game that reaches no
// higher, and physics internals that stay inside their library.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "source_scan.h"

namespace {
namespace fs = std::filesystem;
using offroad::testing::Registration;
using offroad::testing::ScanRegistrations;

// Include checks and paths in this file are built from this root, so a path found by iterating
// below it compares equal to one written out by hand.
const fs::path kRoot = OFFROAD_SOURCE_DIR;

// A file that cannot be opened gives an empty string, not an error, so callers have to check that
// they got something.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The game's folders, as the build names them.
std::vector<std::string> GameDirs() {
  const std::string cmake = ReadFile(kRoot / "src/CMakeLists.txt");
  std::smatch m;
  // [^)]* also crosses line ends, so the list may span several lines; it stops at the first
  // closing parenthesis. When nothing matches, the result is empty, which the tests assert
  // against.
  if (!std::regex_search(cmake, m, std::regex(R"(set\(OFFROAD_GAME_DIRS([^)]*)\))"))) return {};
  std::istringstream words(m[1].str());
  std::vector<std::string> out;
  for (std::string w; words >> w;) out.push_back(w);
  return out;
}

std::string SnakeCase(const std::string& type) {
  std::string out;
  for (size_t i = 0; i < type.size(); ++i) {
    const char c = type[i];
    const bool upper = c >= 'A' && c <= 'Z';
    if (upper && i > 0) {
      const char prev = type[i - 1];
      const bool prevLowerOrDigit = (prev >= 'a' && prev <= 'z') || (prev >= '0' && prev <= '9');
      const bool nextLower = i + 1 < type.size() && type[i + 1] >= 'a' && type[i + 1] <= 'z';
      const bool prevUpper = prev >= 'A' && prev <= 'Z';
      if (prevLowerOrDigit || (prevUpper && nextLower)) out += '_';
    }
    out += upper ? char(c - 'A' + 'a') : c;
  }
  return out;
}

// Each quoted include of a source or header file, with its line.
std::vector<std::pair<std::string, int>> QuotedIncludes(const fs::path& file) {
  // Angle-bracket includes do not match, so system and library headers never reach the layout
  // rules.
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::ifstream in(file);
  std::vector<std::pair<std::string, int>> out;
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    std::smatch m;
    if (std::regex_search(line, m, kInclude)) out.push_back({m[1].str(), n});
  }
  return out;
}

std::vector<fs::path> SourcesBelow(const fs::path& dir) {
  std::vector<fs::path> out;
  // The directory iterator throws on a missing folder; the early return turns that into an empty
  // list, and callers check that they scanned something.
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const auto ext = e.path().extension();
    if (e.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".cc")) out.push_back(e.path());
  }
  return out;
}

TEST(Layout, TypeNamesMapToFileNames) {
  EXPECT_EQ(SnakeCase("MissionGarageDoorVinnie"), "mission_garage_door_vinnie");
  EXPECT_EQ(SnakeCase("GameUIManager"), "game_ui_manager");
  EXPECT_EQ(SnakeCase("LoadByteSO"), "load_byte_so");
  EXPECT_EQ(SnakeCase("CameraOnboard"), "camera_onboard");
}

TEST(Layout, EachGameSourceRegistersAtMostOneComponentNamedAfterIt) {
  const auto dirs = GameDirs();
  ASSERT_FALSE(dirs.empty()) << "src/CMakeLists.txt names no game folder";
  for (const std::string& dir : dirs) {
    std::map<fs::path, std::vector<Registration>> byFile;
    // Only files with a registration get an entry, so a source without a component passes.
    for (Registration& r : ScanRegistrations(kRoot / "src" / dir)) byFile[r.file].push_back(r);
    for (const auto& [file, regs] : byFile) {
      EXPECT_EQ(regs.size(), 1u) << file.string() << " registers " << regs.size() << " components";
      for (const Registration& r : regs)
        EXPECT_EQ(file.stem().string(), SnakeCase(r.type)) << r.type << " (" << r.where << ")";
    }
  }
}

TEST(Layout, TheGamesFloorIncludesNoOtherGameFolder) {
  const auto dirs = GameDirs();
  ASSERT_FALSE(dirs.empty());
  const auto files = SourcesBelow(kRoot / "src/shell/core");
  ASSERT_FALSE(files.empty()) << "no src/shell/core";
  for (const fs::path& f : files) {
    for (const auto& [inc, line] : QuotedIncludes(f)) {
      // This has to come before the loop: if the list names a folder such as shell, an include of
      // the floor's own headers would begin with it too.
      if (inc.rfind("shell/core/", 0) == 0) continue;
      for (const std::string& dir : dirs)
        EXPECT_NE(inc.rfind(dir + "/", 0), 0u) << f.string() << ":" << line << " includes " << inc;
    }
  }
}

TEST(Layout, OnlyThePhysicsLibraryAndItsOwnTestsIncludeItsInternals) {
  // The two tests of the broadphase and of the ray arithmetic look inside.
  const std::set<fs::path> allowed = {kRoot / "tests/platform_physics/broadphase_test.cpp",
                                      kRoot / "tests/platform_physics/heightfield_ray_test.cpp"};
  const fs::path library = kRoot / "src/platform/physics";
  int checked = 0;
  for (const char* top : {"src", "app", "tests", "bench", "fuzz"}) {
    for (const fs::path& f : SourcesBelow(kRoot / top)) {
      // Relative to the library, a file inside it has a plain path such as x.cpp, while one
      // outside starts with "..", as in ../../shell/a.cpp. A path without the leading ".." is
      // therefore the library's own and is skipped.
      const auto rel = fs::relative(f, library).string();
      if (rel.rfind("..", 0) != 0 || allowed.count(f)) continue;
      ++checked;
      for (const auto& [inc, line] : QuotedIncludes(f))
        EXPECT_EQ(inc.rfind("platform/physics/internal/", 0), std::string::npos)
            << f.string() << ":" << line << " includes " << inc;
    }
  }
  // Without this, a wrong root would scan nothing and the test would pass.
  EXPECT_GT(checked, 0);
}

}  // namespace
