#pragma once
// Reading the sources themselves: what registers a component, and where.
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace offroad::testing {

namespace fs = std::filesystem;

struct Registration {
  std::string name;
  std::string where;  // file:line
  fs::path file;
  std::string type;  // the C++ class
};

// Every ENG_REGISTER_COMPONENT(T) / ENG_REGISTER_COMPONENT_AS(T, "Name") at
// the start of a line of a source file below `dir`.
inline std::vector<Registration> ScanRegistrations(const fs::path& dir) {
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
      out.push_back(
          {m[1].matched ? m[4].str() : m[2].str(), e.path().string() + ":" + std::to_string(n), e.path(), m[2].str()});
    }
  }
  return out;
}

}  // namespace offroad::testing
