#pragma once
// The game's sounds, synthesised: engines, tyres, impacts, the interface,
// ambience and music, each written as Ogg Vorbis below assets/resources/.
// Synthesis and encoder settings are fixed, so running the generator again
// remakes the committed files.
#include <functional>
#include <string>
#include <vector>

namespace soundgen {

constexpr int kRate = 32000;  // every clip, mono

struct ClipSpec {
  std::string path;  // below assets/resources/, without ".ogg"
  std::function<std::vector<float>()> make;  // mono samples at kRate, -1..1
  float quality = 0.1f;  // Vorbis VBR quality, -0.1..1
};

const std::vector<ClipSpec>& Catalogue();

// Ogg Vorbis of mono samples; the stream serial is fixed so the bytes repeat.
std::string EncodeOgg(const std::vector<float>& samples, int rate, float quality);

// Writes every clip below `resourcesDir`; false with `error`.
bool WriteAll(const std::string& resourcesDir, std::string& error);

}  // namespace soundgen
