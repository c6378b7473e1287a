// Remakes the game's sound clips: soundgen [assets/resources]
#include <iostream>

#include "soundgen.h"

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "assets/resources";
  std::string error;
  // The first clip that cannot be written ends the run with exit code 1; clips written before it
  // stay on disk.
  if (!soundgen::WriteAll(dir, error)) {
    std::cerr << "soundgen: " << error << "\n";
    return 1;
  }
  std::cout << "soundgen: " << soundgen::Catalogue().size() << " clips written below " << dir << "\n";
  return 0;
}
