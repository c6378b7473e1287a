#pragma once
// The shop's and garage's car pictures and the toy pictures, drawn from the
// game's own models in a window ("Pictures/Cars/<car>", "Pictures/Toys/<toy>"):
// each model alone on a clear background, lit as a showroom, its outline
// kept as the picture's alpha. Mesa's renderer draws the same pixels for the
// same models, so a test redraws them and compares with the committed files.
#include <map>
#include <string>
#include <vector>

namespace eng::win {
class Window;
}

namespace offroad::picturegen {

// Relative path under assets/ -> PNG bytes.
using Files = std::map<std::string, std::string>;

struct Subject {
  std::string model;    // the model's resource path
  std::string picture;  // the picture's resource path
  bool square = false;  // toys: a square picture; cars: 300 x 220
};

// Every car of the catalogue and every toy.
std::vector<Subject> Subjects();

// The window every picture is drawn in, twice the car picture's size.
constexpr int kWindowWidth = 600, kWindowHeight = 440;

// Draws each subject in `window` (open at kWindowWidth x kWindowHeight, over
// a world with nothing else in it). False with `error` when a model is
// missing or the window gives no frame.
bool Draw(eng::win::Window& window, const std::vector<Subject>& subjects, Files& out, std::string& error);

}  // namespace offroad::picturegen
