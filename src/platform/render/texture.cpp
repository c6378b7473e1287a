/*
 * Stores texture pixels as RGBA bytes and loads textures from JSON or PNG. Rows are kept
 * bottom-up, so image data that arrives top-down is flipped on the way in. A texture is either
 * readable, with its bytes in rgba_, or known by size alone with rgba_ empty, and the pixel
 * methods depend on that difference. LoadTextureFile chooses between the sources, and the loader
 * registered at the end calls it with PNG decoding on.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/render/image.h"

namespace eng {

Texture2D::Texture2D(int w, int h) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  readable_ = true;
  // Widened before multiplying so that a large size does not overflow int. Zero bytes make every
  // pixel transparent black.
  rgba_.assign(size_t(width_) * size_t(height_) * 4, 0);
}

void Texture2D::SetSizeOnly(int w, int h) {
  width_ = w;
  height_ = h;
  readable_ = false;
  rgba_.clear();
}

namespace {
// NaN and infinities become 0 before the clamp, since rounding them to an integer has no usable
// result. Halves round up: 0.5 gives 127.5, stored as 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(Mathf::Clamp01(std::isfinite(v) ? v : 0.0f) * 255.0f)); }
Color FromBytes(const uint8_t* p) { return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f); }
}  // namespace

Color Texture2D::GetPixelAt(size_t i) const {
  // Tests the pixel's last byte, so an index past the end, or a texture without pixel data, gives
  // clear and logs nothing.
  if (4 * i + 3 >= rgba_.size()) return Color::clear;
  return FromBytes(&rgba_[4 * i]);
}

std::vector<Color> Texture2D::GetPixels() const {
  std::vector<Color> out(rgba_.size() / 4);
  for (size_t i = 0; i < out.size(); ++i) out[i] = FromBytes(&rgba_[4 * i]);
  return out;
}

bool Texture2D::SetRgba32TopDown(int w, int h, const uint8_t* rgba) {
  if (w <= 0 || h <= 0 || !rgba) return false;
  width_ = w;
  height_ = h;
  readable_ = true;
  const size_t row = size_t(w) * 4;
  rgba_.resize(row * size_t(h));
  // Source row y lands in row h - 1 - y: with h = 4, row 0 goes to row 3.
  for (int y = 0; y < h; ++y) std::memcpy(&rgba_[size_t(h - 1 - y) * row], rgba + size_t(y) * row, row);
  return true;
}

bool Texture2D::AdoptRgba32TopDown(int w, int h, std::vector<uint8_t>&& rgba) {
  const size_t row = size_t(std::max(w, 0)) * 4;
  // Checked before anything changes, so on failure both the texture and the caller's buffer are
  // left as they were.
  if (w <= 0 || h <= 0 || rgba.size() != row * size_t(h)) return false;
  // Flipped in place: no second copy of a large image.
  std::vector<uint8_t> tmp(row);
  // Stops at half the height, or the rows would be swapped back again. With h = 5, rows 0 and 4
  // and rows 1 and 3 change places and row 2 stays.
  for (int y = 0; y < h / 2; ++y) {
    uint8_t* a = &rgba[size_t(y) * row];
    uint8_t* b = &rgba[size_t(h - 1 - y) * row];
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  width_ = w;
  height_ = h;
  readable_ = true;
  rgba_ = std::move(rgba);
  return true;
}

Color Texture2D::GetPixel(int x, int y) const {
  if (!readable_) {
    Log::Error("Texture '" + name + "' is not readable");
    return Color::clear;
  }
  // Must come before the clamps, whose upper limit would be -1 for a zero width or height.
  if (rgba_.empty()) return Color::clear;
  x = Mathf::Clamp(x, 0, width_ - 1);
  y = Mathf::Clamp(y, 0, height_ - 1);
  return FromBytes(&rgba_[4 * (size_t(y) * size_t(width_) + size_t(x))]);
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (!readable_) {
    Log::Error("Texture '" + name + "' is not readable");
    return;
  }
  // Writes outside the texture are dropped, whereas GetPixel clamps to the nearest edge pixel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgba_[4 * (size_t(y) * size_t(width_) + size_t(x))];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
  // The exact count also keeps the loop below inside rgba_. Pixels go in storage order, the same
  // order GetPixels returns.
  if (!readable_ || pixels.size() != size_t(width_) * size_t(height_)) {
    Log::Error("Texture '" + name + "': SetPixels needs " + std::to_string(width_ * height_) + " readable pixels");
    return false;
  }
  for (size_t i = 0; i < pixels.size(); ++i) {
    uint8_t* p = &rgba_[4 * i];
    p[0] = ToByte(pixels[i].r);
    p[1] = ToByte(pixels[i].g);
    p[2] = ToByte(pixels[i].b);
    p[3] = ToByte(pixels[i].a);
  }
  return true;
}

namespace {
uint32_t BigEndian32(const unsigned char* p) {
  // Each byte is widened before its shift, so a high first byte cannot run into an int's sign bit.
  // Bytes 0, 0, 1, 0 give 256.
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

std::shared_ptr<Texture2D> LoadTexturePng(const std::string& file, std::string& error) {
  auto img = LoadPng(file, 4, &error);
  if (!img) return nullptr;
  auto t = std::make_shared<Texture2D>();
  t->AdoptRgba32TopDown(img->width, img->height, std::move(img->data8));
  t->name = std::filesystem::path(file).stem().string();
  return t;
}

std::shared_ptr<Texture2D> LoadTexturePngSizeOnly(const std::string& file, std::string& error) {
  // The header alone: the signature, then IHDR's width and height.
  std::string bytes(24, '\0');
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = file + ": cannot read";
    return nullptr;
  }
  in.read(bytes.data(), 24);
  // Cut to what was really read, so a file shorter than 24 bytes fails the length test below
  // before any bytes are compared.
  bytes.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
  static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() < 24 || std::memcmp(b, kSig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) {
    error = file + ": not a PNG file";
    return nullptr;
  }
  uint32_t w = BigEndian32(b + 16), h = BigEndian32(b + 20);
  if (w == 0 || h == 0 || w > 65535 || h > 65535) {
    error = file + ": bad image size";
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>();
  // No pixels are decoded, so GetPixel and SetPixel on this texture log an error.
  t->SetSizeOnly(int(w), int(h));
  t->name = std::filesystem::path(file).stem().string();
  t->sourceFile = file;
  return t;
}

std::shared_ptr<Texture2D> LoadTextureFile(const std::string& resourcePath, const char* jsonSuffix,
                                           std::string& error, bool decodePng) {
  namespace fs = std::filesystem;
  const std::string pngFile = Assets::Path("resources/" + resourcePath + ".png");
  std::error_code ec;
  auto fromJson = LoadJsonResource(
      resourcePath, jsonSuffix, error, [&](const json& j, LoadContext& ctx) -> std::shared_ptr<Resource> {
        int w = 0, h = 0;
        std::vector<Color> px;
        JsonReader r(j, ctx);
        r.field("width", w);
        r.field("height", h);
        r.field("pixels", px);
        r.Finish();
        // Bounded so a typo cannot ask for gigabytes.
        if (w <= 0 || h <= 0 || w > 8192 || h > 8192) ctx.Fail("width and height must be 1..8192");
        // Leaving pixels out is allowed and gives a blank texture of the stated size.
        if (!px.empty() && px.size() != size_t(w) * size_t(h))
          ctx.Fail("pixels holds " + std::to_string(px.size()) + " entries, expected " + std::to_string(w * h));
        auto t = std::make_shared<Texture2D>(w, h);
        if (!px.empty()) t->SetPixels(px);
        t->name = fs::path(resourcePath).filename().string();
        return t;
      });
  // JSON takes precedence over a PNG of the same path. An error also ends the search here, so a
  // broken JSON file is reported instead of being hidden by the PNG. If neither file exists, the
  // result is null with error still empty.
  if (fromJson || !error.empty()) return std::static_pointer_cast<Texture2D>(fromJson);
  if (fs::exists(pngFile, ec)) {
    if (decodePng) {
      auto t = LoadTexturePng(pngFile, error);
      if (t) t->name = fs::path(resourcePath).filename().string();
      return t;
    }
    auto t = LoadTexturePngSizeOnly(pngFile, error);
    if (t) t->name = fs::path(resourcePath).filename().string();
    return t;
  }
  return nullptr;
}

namespace {
struct TextureLoader {
  TextureLoader() {
    Resources::RegisterLoader(typeid(Texture2D),
                              [](const std::string& path, std::string& error) -> std::shared_ptr<Resource> {
                                return LoadTextureFile(path, ".texture.json", error, true);
                              });
  }
} g_textureLoader;
}  // namespace

}  // namespace eng
