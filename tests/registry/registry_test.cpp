// Registration survives an ordinary link: every component type the sources
// register is in the registry of an executable that links the game with no
// link options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace {
namespace fs = std::filesystem;

struct Registration {
  std::string name;
  std::string where;  // file:line
};

// Every ENG_REGISTER_COMPONENT(T) / ENG_REGISTER_COMPONENT_AS(T, "Name") at
// the start of a line of a source file below `dir`.
std::vector<Registration> ScanRegistrations(const fs::path& dir) {
  static const std::regex kLine(
      R"re(^\s*ENG_REGISTER_COMPONENT(_AS)?\(\s*([A-Za-z_][A-Za-z0-9_:]*)\s*(,\s*"([^"]+)"\s*)?\)\s*;)re");
  std::vector<Registration> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().extension() != ".cpp") continue;
    std::ifstream in(e.path());
    int n = 0;
    for (std::string line; std::getline(in, line);) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, kLine)) continue;
      out.push_back({m[1].matched ? m[4].str() : m[2].str(), e.path().string() + ":" + std::to_string(n)});
    }
  }
  return out;
}

TEST(Registry, EveryTypeTheSourcesRegisterSurvivesAnOrdinaryLink) {
  std::vector<Registration> all;
  for (const char* dir : {"src", "app"}) {
    auto found = ScanRegistrations(fs::path(OFFROAD_SOURCE_DIR) / dir);
    all.insert(all.end(), found.begin(), found.end());
  }
  ASSERT_FALSE(all.empty()) << "the scan found no registration";
  for (const Registration& r : all) EXPECT_NE(eng::FindType(r.name), nullptr) << r.name << " (" << r.where << ")";
  // The two an ordinary link used to lose.
  EXPECT_NE(eng::FindType("Rigidbody"), nullptr);
  EXPECT_NE(eng::FindType("VehicleController"), nullptr);
}

TEST(Registry, ANameRegisteredTwiceStopsStartUpNamingBothFiles) {
  FILE* p = popen(OFFROAD_DUPLICATE_PROBE " 2>&1", "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 1024> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << out;
  EXPECT_NE(out.find("component type 'Twin' is registered twice"), std::string::npos) << out;
  EXPECT_NE(out.find("first.cc"), std::string::npos) << out;
  EXPECT_NE(out.find("second.cc"), std::string::npos) << out;
}

}  // namespace
