#pragma once
// The game's own models: cars, wheels and rims, steering wheels, drivers and
// passengers, cabin toys and props, written as glTF binaries (and the small
// templates that give rims and steering wheels their data) below
// assets/resources/. Deterministic: the same inputs give the same bytes, and
// a test holds the committed files to what this makes.
#include <string>
#include <vector>

namespace modelgen {

struct GeneratedFile {
  std::string path;  // below assets/resources/
  std::string bytes;
};

// Reads the car templates under `assetsRoot` (wheel places and sizes, body
// boxes, the cabin camera) so each car's model fits its simulation.
std::vector<GeneratedFile> GenerateAll(const std::string& assetsRoot, std::string& error);

// The parts, for the test and the tool.
std::vector<GeneratedFile> GenerateCars(const std::string& assetsRoot, std::string& error);
std::vector<GeneratedFile> GenerateWheels();
std::vector<GeneratedFile> GenerateCharacters();
std::vector<GeneratedFile> GenerateProps();
std::vector<GeneratedFile> GenerateBuildings();

// The cabin toys of the catalogue, "Toys/<name>" (and "Toys/Previews/<name>").
const std::vector<std::string>& ToyNames();

// The car templates the generator reads, by resource folder and name.
const std::vector<std::pair<std::string, std::string>>& CarTemplates();

}  // namespace modelgen
