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
#include "source_scan.h"

namespace {
namespace fs = std::filesystem;
using offroad::testing::Registration;
using offroad::testing::ScanRegistrations;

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
