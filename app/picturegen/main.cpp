// picturegen [ASSETS_DIR]: redraws the car and toy pictures from their
// models in a window (scripts/pictures.sh gives it a display when there is none).
#include <filesystem>
#include <fstream>
#include <iostream>

#include "picturegen.h"
#include "platform/core/resources.h"
#include "platform/core/world.h"
#include "platform/window/window.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  // The root has to be set before it is read into `assets`, as the pictures are written under that
  // same folder.
  if (argc > 1) eng::Assets::SetRoot(argv[1]);
  const fs::path assets = eng::Assets::Root();
  std::string error;
  if (!eng::win::Window::DisplayAvailable(&error)) {
    std::cerr << "picturegen: no display: " << error << "\n";
    return 1;
  }
  eng::win::Window window;
  eng::win::WindowOptions o;
  o.width = offroad::picturegen::kWindowWidth;
  o.height = offroad::picturegen::kWindowHeight;
  o.vsync = false;
  o.resizable = false;
  o.x = o.y = 0;
  if (!window.Open(o, error)) {
    std::cerr << "picturegen: " << error << "\n";
    return 1;
  }
  // Draw collects the PNGs in memory and nothing is written until it has finished, so a failed
  // drawing leaves the pictures on disk as they were. The window is closed before the result is
  // looked at, so it closes either way.
  offroad::picturegen::Files files;
  const bool ok = offroad::picturegen::Draw(window, offroad::picturegen::Subjects(), files, error);
  window.Close();
  if (!ok) {
    std::cerr << "picturegen: " << error << "\n";
    return 1;
  }
  for (const auto& [rel, bytes] : files) {
    const fs::path file = assets / rel;
    // A file stream does not create missing folders.
    fs::create_directories(file.parent_path());
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    // The first file that fails ends the run with status 1; those written before it stay.
    if (!f) {
      std::cerr << "picturegen: cannot write " << file << "\n";
      return 1;
    }
    std::cout << rel << " (" << bytes.size() << " bytes)\n";
  }
  return 0;
}
