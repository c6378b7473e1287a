// Registration survives an ordinary link: every component type the sources
// register is in the registry of an executable that links the game with no
// link options.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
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
  // The lookup goes by the registered name, which for the _AS form is the quoted one and not the
  // class name.
  for (const Registration& r : all) EXPECT_NE(eng::FindType(r.name), nullptr) << r.name << " (" << r.where << ")";
  // The two an ordinary link used to lose.
  EXPECT_NE(eng::FindType("Rigidbody"), nullptr);
  EXPECT_NE(eng::FindType("VehicleController"), nullptr);
}

// The rows of the architecture document's execution-order table: each named
// type with its order.
std::map<std::string, int> DocumentedExecutionOrders() {
  std::ifstream in(fs::path(OFFROAD_SOURCE_DIR) / "docs/architecture.md");
  std::map<std::string, int> out;
  bool inSection = false;
  // The second cell must be a whole number, so the table's heading and separator rows drop out. A
  // row "| `A`, `B` | -100 |" gives both A and B the order -100.
  static const std::regex kRow(R"re(^\|([^|]*)\|\s*(-?\d+)\s*\|)re");
  static const std::regex kName("`([A-Za-z_][A-Za-z0-9_]*)`");
  for (std::string line; std::getline(in, line);) {
    // Any line starting with # ends the section unless it is exactly this heading, so tables
    // elsewhere in the document are ignored.
    if (line.rfind("#", 0) == 0) inSection = line == "### Execution orders";
    std::smatch row;
    if (!inSection || !std::regex_search(line, row, kRow)) continue;
    // The regex iterators below point into this string, so it has to be a named copy that outlives
    // the loop.
    const std::string names = row[1].str();
    for (auto it = std::sregex_iterator(names.begin(), names.end(), kName); it != std::sregex_iterator(); ++it)
      out[(*it)[1].str()] = std::stoi(row[2].str());
  }
  return out;
}

// Checked both ways: each documented type must be registered with that order, and each registered
// type with a non-zero order must be in the table. Types at order 0 may be left out of it.
TEST(Registry, TheDocumentsExecutionOrdersAreTheRegisteredOnes) {
  const auto documented = DocumentedExecutionOrders();
  ASSERT_FALSE(documented.empty()) << "no execution-order table in docs/architecture.md";
  for (const auto& [name, order] : documented) {
    const eng::TypeInfo* t = eng::FindType(name);
    ASSERT_NE(t, nullptr) << name << " is in the table but not registered";
    EXPECT_EQ(t->executionOrder, order) << name;
  }
  for (const eng::TypeInfo* t : eng::AllTypes())
    if (t->executionOrder != 0)
      EXPECT_TRUE(documented.count(t->name)) << t->name << " runs at " << t->executionOrder << " but is not in the table";
}

TEST(Registry, ANameRegisteredTwiceStopsStartUpNamingBothFiles) {
  // The probe runs through the shell with its error output merged into the pipe, so the message is
  // caught whichever stream it goes to.
  FILE* p = popen(OFFROAD_DUPLICATE_PROBE " 2>&1", "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  std::array<char, 1024> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // The pipe is read to its end first; closing it early could cut the probe off in the middle of
  // its message.
  const int status = pclose(p);
  // A probe the shell cannot start also exits non-zero, so it is the message checks below that tie
  // the failure to the duplicate name.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << out;
  EXPECT_NE(out.find("component type 'Twin' is registered twice"), std::string::npos) << out;
  EXPECT_NE(out.find("first.cc"), std::string::npos) << out;
  EXPECT_NE(out.find("second.cc"), std::string::npos) << out;
}

}  // namespace
