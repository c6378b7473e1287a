#pragma once
// Textures: a size and, when the game reads or writes pixels, the pixels.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/math/mathf.h"

namespace eng {

class Texture2D : public Resource {
 public:
  Texture2D() = default;
  // A readable texture filled with clear pixels, as made at run time.
  Texture2D(int w, int h);

  std::string name;
  int width() const { return width_; }
  int height() const { return height_; }
  // Pixels are kept (and GetPixel works) only for readable textures.
  bool isReadable() const { return readable_; }

  // Row 0 is the bottom row. Coordinates outside are clamped to the edge.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  // Bottom row first; the size must match.
  bool SetPixels(const std::vector<Color>& pixels);
  std::vector<Color> GetPixels() const;
  // Texel i in bottom-row-first order; clear when out of range.
  Color GetPixelAt(size_t i) const;
  // Texels as stored: 8-bit RGBA, bottom row first (empty when unreadable).
  const std::vector<uint8_t>& rgba32() const { return rgba_; }
  // Takes 8-bit RGBA texels, top row first as an image file holds them.
  bool SetRgba32TopDown(int w, int h, const uint8_t* rgba);
  // The same, taking the buffer (w * h * 4 bytes) rather than copying it.
  bool AdoptRgba32TopDown(int w, int h, std::vector<uint8_t>&& rgba);
  // Uploads pending pixel changes; the model only counts them.
  void Apply() { ++applyCount_; }
  int applyCount() const { return applyCount_; }

  // For loaders: an unreadable texture of a known size.
  void SetSizeOnly(int w, int h);
  // The image file an unreadable texture was sized from: the window reads
  // its pixels from there when it first draws it; the game never does.
  std::string sourceFile;

 private:
  int width_ = 0, height_ = 0;
  bool readable_ = false;
  int applyCount_ = 0;
  std::vector<uint8_t> rgba_;  // 8 bits per channel, as the texture would be on a GPU
};

// Reads a texture at assets/resources/<path>: "<path><jsonSuffix>" holding
// {"width", "height", "pixels": [[r,g,b,a], ...] (bottom row first)} gives a
// readable texture; so does "<path>.png" with `decodePng`, and without it the
// PNG gives its size only. Null when neither file exists; null with `error`
// set when a file is malformed.
std::shared_ptr<Texture2D> LoadTextureFile(const std::string& resourcePath, const char* jsonSuffix,
                                           std::string& error, bool decodePng = false);
// A readable texture from a PNG file anywhere (a full path).
std::shared_ptr<Texture2D> LoadTexturePng(const std::string& file, std::string& error);
// The same file's size only, read from its header: the window decodes the
// pixels when it first draws the texture, so a run that never draws it
// never pays for the decode.
std::shared_ptr<Texture2D> LoadTexturePngSizeOnly(const std::string& file, std::string& error);

}  // namespace eng
