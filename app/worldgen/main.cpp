// worldgen [ASSETS_DIR]: regenerates the world files from assets/world/layout.json.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/core/resources.h"
#include "worldgen.h"

// Generate builds every output in memory first, so a layout it rejects, even one failing only the
// drivability check, leaves the files on disk untouched.
int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(eng::Assets::Root());
  std::string layout;
  if (!eng::ReadFileBytes((assets / "world/layout.json").string(), layout)) {
    std::cerr << "worldgen: cannot read " << (assets / "world/layout.json") << "\n";
    return 1;
  }
  offroad::worldgen::Files files;
  std::string error;
  if (!offroad::worldgen::Generate(layout, files, error)) {
    std::cerr << "worldgen: layout.json: " << error << "\n";
    return 1;
  }
  for (const auto& [rel, bytes] : files) {
    const fs::path file = assets / rel;
    // Keys such as "scripts/world/drive-X.txt" name nested folders that may not exist yet, and
    // ofstream creates none.
    fs::create_directories(file.parent_path());
    // Binary mode stops Windows from expanding newline bytes inside the PNG and float data.
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // A failed open also ends up here; files written earlier in the loop stay.
    if (!f) {
      std::cerr << "worldgen: cannot write " << file << "\n";
      return 1;
    }
    std::cout << rel << " (" << bytes.size() << " bytes)\n";
  }
  return 0;
}
