// modelgen [ASSETS_DIR]: rewrites the game's models (and the rim and
// steering-wheel templates) below ASSETS_DIR/resources/.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "modelgen.h"
#include "platform/core/resources.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(eng::Assets::Root());
  std::string error;
  // Every file is built in memory before the first write, so a failed generation leaves the disk
  // untouched.
  const auto files = modelgen::GenerateAll(assets.string(), error);
  if (!error.empty()) {
    std::cerr << "modelgen: " << error << "\n";
    return 1;
  }
  size_t total = 0;
  for (const auto& f : files) {
    const fs::path file = assets / "resources" / f.path;
    fs::create_directories(file.parent_path());
    // Binary mode keeps the glTF bytes free of newline translation, and truncation drops the tail
    // of a longer old file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(f.bytes.data(), std::streamsize(f.bytes.size()));
    // A failed open ends here too; files written earlier in the loop stay.
    if (!out) {
      std::cerr << "modelgen: cannot write " << file << "\n";
      return 1;
    }
    total += f.bytes.size();
  }
  std::cout << files.size() << " files, " << total << " bytes\n";
  return 0;
}
