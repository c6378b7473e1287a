#include "platform/render/texture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/reflect_json.h"
#include "platform/log/log.h"

namespace eng {

Texture2D::Texture2D(int w, int h) {
  width_ = std::max(0, w);
  height_ = std::max(0, h);
  readable_ = true;
  pixels_.assign(size_t(width_) * size_t(height_), Color::clear);
}

void Texture2D::SetSizeOnly(int w, int h) {
  width_ = w;
  height_ = h;
  readable_ = false;
  pixels_.clear();
}

Color Texture2D::GetPixel(int x, int y) const {
  if (!readable_) {
    Log::Error("Texture '" + name + "' is not readable");
    return Color::clear;
  }
  if (pixels_.empty()) return Color::clear;
  x = Mathf::Clamp(x, 0, width_ - 1);
  y = Mathf::Clamp(y, 0, height_ - 1);
  return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Texture2D::SetPixel(int x, int y, const Color& c) {
  if (!readable_) {
    Log::Error("Texture '" + name + "' is not readable");
    return;
  }
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

bool Texture2D::SetPixels(const std::vector<Color>& pixels) {
  if (!readable_ || pixels.size() != size_t(width_) * size_t(height_)) {
    Log::Error("Texture '" + name + "': SetPixels needs " + std::to_string(width_ * height_) + " readable pixels");
    return false;
  }
  pixels_ = pixels;
  return true;
}

namespace {
uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

std::shared_ptr<Texture2D> LoadTextureFile(const std::string& resourcePath, const char* jsonSuffix,
                                           std::string& error) {
  namespace fs = std::filesystem;
  const std::string pngFile = Assets::Path("resources/" + resourcePath + ".png");
  std::error_code ec;
  std::string bytes;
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
        if (!px.empty() && px.size() != size_t(w) * size_t(h))
          ctx.Fail("pixels holds " + std::to_string(px.size()) + " entries, expected " + std::to_string(w * h));
        auto t = std::make_shared<Texture2D>(w, h);
        if (!px.empty()) t->SetPixels(px);
        t->name = fs::path(resourcePath).filename().string();
        return t;
      });
  if (fromJson || !error.empty()) return std::static_pointer_cast<Texture2D>(fromJson);
  if (fs::exists(pngFile, ec)) {
    if (!ReadFileBytes(pngFile, bytes)) {
      error = pngFile + ": cannot read";
      return nullptr;
    }
    static const unsigned char kSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 24 || std::memcmp(b, kSig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) {
      error = pngFile + ": not a PNG file";
      return nullptr;
    }
    uint32_t w = BigEndian32(b + 16), h = BigEndian32(b + 20);
    if (w == 0 || h == 0 || w > 65535 || h > 65535) {
      error = pngFile + ": bad image size";
      return nullptr;
    }
    auto t = std::make_shared<Texture2D>();
    t->SetSizeOnly(int(w), int(h));
    t->name = fs::path(resourcePath).filename().string();
    return t;
  }
  return nullptr;
}

namespace {
struct TextureLoader {
  TextureLoader() {
    Resources::RegisterLoader(typeid(Texture2D),
                              [](const std::string& path, std::string& error) -> std::shared_ptr<Resource> {
                                return LoadTextureFile(path, ".texture.json", error);
                              });
  }
} g_textureLoader;
}  // namespace

}  // namespace eng
