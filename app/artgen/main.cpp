// artgen [ASSETS_DIR]: redraws the game's generated pictures (the avatars).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "artgen.h"
#include "platform/core/resources.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path assets = argc > 1 ? fs::path(argv[1]) : fs::path(eng::Assets::Root());
  offroad::artgen::Files files;
  offroad::artgen::Avatars(files);
  for (const auto& [rel, bytes] : files) {
    const fs::path file = assets / rel;
    fs::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // Testing the stream after the write also catches a file that could not be opened. Empty bytes
    // count as a failure too. Pictures earlier in path order are already on disk by then, and the
    // run ends with exit code 1.
    if (!f || bytes.empty()) {
      std::cerr << "artgen: cannot write " << file << "\n";
      return 1;
    }
    std::cout << rel << " (" << bytes.size() << " bytes)\n";
  }
  return 0;
}
