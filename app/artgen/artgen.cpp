/*
 * Paints small round portraits pixel by pixel and hands them back as PNG bytes keyed by file path.
 * The loop at the end makes a fresh canvas for each avatar and skin tone, has the shapes painted
 * on it and stores the encoded result. A shape is a function from unit coordinates to a signed
 * distance, put together from the small distance helpers, and the canvas turns that distance into
 * pixel coverage. Nothing carries over from one picture to the next; within a picture the order of
 * the fills decides what covers what.
 */
#include "artgen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render/image.h"

namespace offroad::artgen {
namespace {

struct Rgb {
  float r, g, b;
};

// A canvas painted with shapes given as signed distances (negative inside),
// antialiased over a pixel; painter's order.
class Canvas {
 public:
  explicit Canvas(int size) : n_(size), px_(size_t(size) * size_t(size) * 4, 0.0f) {}
  using Shape = std::function<float(float x, float y)>;
  void Fill(const Shape& d, Rgb c, float alpha = 1) {
    for (int y = 0; y < n_; ++y)
      for (int x = 0; x < n_; ++x) {
        // Unit coordinates, y down, centre of the pixel.
        const float u = (float(x) + 0.5f) / float(n_), v = (float(y) + 0.5f) / float(n_);
        // The distance is a fraction of the canvas side, so multiplying by n_ turns it into
        // pixels. A pixel centre on the outline gets 0.5, half a pixel inside gets 1 and half a
        // pixel outside 0. At 128 pixels a distance of 0.002 gives 0.5 - 0.256 = 0.244.
        const float cover = std::clamp(0.5f - d(u, v) * float(n_), 0.0f, 1.0f) * alpha;
        if (cover <= 0) continue;
        float* p = &px_[(size_t(y) * size_t(n_) + size_t(x)) * 4];
        p[0] += (c.r - p[0]) * cover;
        p[1] += (c.g - p[1]) * cover;
        p[2] += (c.b - p[2]) * cover;
        p[3] += (1 - p[3]) * cover;
      }
  }
  std::string Png() const {
    std::vector<uint8_t> b(px_.size());
    // The clamp keeps the cast to a byte in range; 0.5 becomes 127.5 and rounds to 128.
    for (size_t i = 0; i < px_.size(); ++i) b[i] = uint8_t(std::lround(std::clamp(px_[i], 0.0f, 1.0f) * 255.0f));
    std::string error;
    return eng::EncodePng(n_, n_, 4, b.data(), &error);
  }

 private:
  int n_;
  std::vector<float> px_;
};

float Circle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }
// Exact in sign and on the outline, where k is 1, but too small past the ends of the longer axis:
// with radii 0.42 and 0.3, a point 0.042 beyond the long end has k = 1.1 and returns 0.03.
float Ellipse(float x, float y, float cx, float cy, float rx, float ry) {
  const float k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}
// The half sizes are first cut by r and the result then grown by r, so the rounded corners stay
// within the given bounds. r must not exceed half the shorter side.
float Box(float x, float y, float x0, float y0, float x1, float y1, float r) {
  const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
  const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}
// A point is inside both shapes only when the larger distance is negative. Subtract flips b's sign
// to turn it inside out, and std::min joins two shapes, as the paramedic's cross does.
float Intersect(float a, float b) { return std::max(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

Rgb Hex(uint32_t v) { return {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f}; }

enum class Outfit { Casual, Basketball, Farm, Paramedic, Pilot };

// Paints from back to front: disc, long hair, clothes, neck, head, hair, hat, then the face, so
// moving a step changes what hides what. A skin of 0 takes the lighter tones and any other value
// the darker ones.
void Avatar(Canvas& c, Outfit outfit, bool woman, int skin) {
  const Rgb skinC = skin == 0 ? Hex(0xF2C7A5) : Hex(0x8D5A3B);
  const Rgb skinShade = skin == 0 ? Hex(0xDDA886) : Hex(0x6E4328);
  const Rgb hairC = woman ? (skin == 0 ? Hex(0xB5652B) : Hex(0x2A1B14)) : (skin == 0 ? Hex(0x5A3B22) : Hex(0x1C1410));
  Rgb back{}, shirt{}, trim{};
  switch (outfit) {
    case Outfit::Casual: back = Hex(0x4FC3F7), shirt = Hex(0x26A69A), trim = Hex(0x1B7D73); break;
    case Outfit::Basketball: back = Hex(0xFFB74D), shirt = Hex(0xE65100), trim = Hex(0xFFFFFF); break;
    case Outfit::Farm: back = Hex(0xAED581), shirt = Hex(0x3F6FB5), trim = Hex(0xC62828); break;
    case Outfit::Paramedic: back = Hex(0xEF9A9A), shirt = Hex(0xF5F5F5), trim = Hex(0xD32F2F); break;
    case Outfit::Pilot: back = Hex(0x90CAF9), shirt = Hex(0x1A237E), trim = Hex(0xFFC107); break;
  }
  const float kBadge = 0.5f;
  // Cuts a shape to the disc; the shirt's ellipse reaches y 1.32 and would spill out without it.
  // The 0.01 margin is 1.28 pixels at size 128, room for the soft edge. Head and hats skip the cut
  // because their coordinates lie inside the disc.
  auto inBadge = [&](float d, float x, float y) { return Intersect(d, Circle(x, y, 0.5f, 0.5f, kBadge - 0.01f)); };
  c.Fill([&](float x, float y) { return Circle(x, y, 0.5f, 0.5f, kBadge - 0.01f); }, back);
  // Long hair falls behind the shoulders.
  if (woman)
    c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.27f, 0.28f, 0.73f, 0.74f, 0.16f), x, y); }, hairC);
  // Shoulders and shirt.
  c.Fill([&](float x, float y) { return inBadge(Ellipse(x, y, 0.5f, 1.02f, 0.42f, 0.3f), x, y); }, shirt);
  switch (outfit) {
    case Outfit::Basketball:
      // Jersey: white trim round the neck and a number plate.
      c.Fill([&](float x, float y) { return inBadge(Subtract(Ellipse(x, y, 0.5f, 0.74f, 0.13f, 0.1f), Ellipse(x, y, 0.5f, 0.72f, 0.1f, 0.08f)), x, y); }, trim);
      c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.44f, 0.84f, 0.56f, 0.95f, 0.02f), x, y); }, trim);
      break;
    case Outfit::Farm:
      // Dungarees over a red shirt.
      c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.22f, 0.76f, 0.78f, 1.0f, 0.06f), x, y); }, trim);
      c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.34f, 0.82f, 0.66f, 1.0f, 0.04f), x, y); }, shirt);
      c.Fill([&](float x, float y) { return inBadge(Circle(x, y, 0.38f, 0.86f, 0.022f), x, y); }, Hex(0xFFD54F));
      c.Fill([&](float x, float y) { return inBadge(Circle(x, y, 0.62f, 0.86f, 0.022f), x, y); }, Hex(0xFFD54F));
      break;
    case Outfit::Paramedic:
      // A red cross on the chest.
      c.Fill([&](float x, float y) { return inBadge(std::min(Box(x, y, 0.61f, 0.8f, 0.69f, 0.94f, 0.01f), Box(x, y, 0.58f, 0.83f, 0.72f, 0.91f, 0.01f)), x, y); }, trim);
      break;
    case Outfit::Pilot:
      // Gold stripes on the shoulders and a tie.
      c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.14f, 0.84f, 0.26f, 0.87f, 0.01f), x, y); }, trim);
      c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.74f, 0.84f, 0.86f, 0.87f, 0.01f), x, y); }, trim);
      c.Fill([&](float x, float y) { return inBadge(Ellipse(x, y, 0.5f, 0.74f, 0.09f, 0.06f), x, y); }, Hex(0xFFFFFF));
      c.Fill([&](float x, float y) { return inBadge(Box(x, y, 0.485f, 0.74f, 0.515f, 0.96f, 0.01f), x, y); }, Hex(0x111111));
      break;
    case Outfit::Casual:
      // The neckline is what a smaller, higher ellipse leaves of a larger one: 0.03 thick at the
      // bottom (0.83 against 0.80) and nothing at the top.
      c.Fill([&](float x, float y) { return inBadge(Subtract(Ellipse(x, y, 0.5f, 0.74f, 0.12f, 0.09f), Ellipse(x, y, 0.5f, 0.72f, 0.1f, 0.08f)), x, y); }, trim);
      break;
  }
  // Neck, ears, head.
  c.Fill([&](float x, float y) { return Box(x, y, 0.44f, 0.58f, 0.56f, 0.74f, 0.04f); }, skinShade);
  c.Fill([&](float x, float y) { return Circle(x, y, 0.3f, 0.47f, 0.05f); }, skinShade);
  c.Fill([&](float x, float y) { return Circle(x, y, 0.7f, 0.47f, 0.05f); }, skinShade);
  c.Fill([&](float x, float y) { return Ellipse(x, y, 0.5f, 0.45f, 0.19f, 0.22f); }, skinC);
  // Hair on top.
  if (woman) {
    // y - 0.36 is negative above that height, so it acts as a half plane that ends the hair over
    // the eyes.
    c.Fill([&](float x, float y) { return Intersect(Ellipse(x, y, 0.5f, 0.4f, 0.22f, 0.22f), y - 0.36f); }, hairC);
    c.Fill([&](float x, float y) { return Intersect(Ellipse(x, y, 0.43f, 0.36f, 0.1f, 0.08f), y - 0.42f); }, hairC);
  } else {
    c.Fill([&](float x, float y) { return Intersect(Ellipse(x, y, 0.5f, 0.38f, 0.2f, 0.18f), y - 0.33f); }, hairC);
  }
  // Hats.
  switch (outfit) {
    case Outfit::Farm:
      c.Fill([&](float x, float y) { return Ellipse(x, y, 0.5f, 0.27f, 0.32f, 0.06f); }, Hex(0xE6C46A));
      c.Fill([&](float x, float y) { return Intersect(Ellipse(x, y, 0.5f, 0.27f, 0.17f, 0.17f), y - 0.27f); }, Hex(0xF0D27A));
      c.Fill([&](float x, float y) { return Intersect(Box(x, y, 0.33f, 0.22f, 0.67f, 0.26f, 0.0f), Ellipse(x, y, 0.5f, 0.27f, 0.17f, 0.17f)); }, Hex(0x8D6E63));
      break;
    case Outfit::Pilot:
      c.Fill([&](float x, float y) { return Box(x, y, 0.3f, 0.18f, 0.7f, 0.3f, 0.05f); }, shirt);
      c.Fill([&](float x, float y) { return Box(x, y, 0.32f, 0.28f, 0.68f, 0.33f, 0.02f); }, Hex(0x111111));
      c.Fill([&](float x, float y) { return Circle(x, y, 0.5f, 0.24f, 0.03f); }, trim);
      break;
    case Outfit::Basketball:
      c.Fill([&](float x, float y) { return Intersect(Box(x, y, 0.3f, 0.29f, 0.7f, 0.34f, 0.01f), Ellipse(x, y, 0.5f, 0.45f, 0.2f, 0.25f)); }, trim);
      break;
    case Outfit::Paramedic:
    case Outfit::Casual: break;
  }
  // Eyes, brows, cheeks, smile.
  const Rgb eye = Hex(0x2B2B2B);
  c.Fill([&](float x, float y) { return Ellipse(x, y, 0.43f, 0.46f, 0.018f, 0.025f); }, eye);
  c.Fill([&](float x, float y) { return Ellipse(x, y, 0.57f, 0.46f, 0.018f, 0.025f); }, eye);
  c.Fill([&](float x, float y) { return Box(x, y, 0.39f, 0.405f, 0.47f, 0.418f, 0.006f); }, hairC);
  c.Fill([&](float x, float y) { return Box(x, y, 0.53f, 0.405f, 0.61f, 0.418f, 0.006f); }, hairC);
  c.Fill([&](float x, float y) { return Circle(x, y, 0.4f, 0.53f, 0.03f); }, Hex(0xE57373), 0.35f);
  c.Fill([&](float x, float y) { return Circle(x, y, 0.6f, 0.53f, 0.03f); }, Hex(0xE57373), 0.35f);
  // The smile is the crescent between two shifted circles, 0.023 thick at its lowest point (0.585
  // against 0.562). The last term drops what lies above y 0.535, which leaves the corners of the
  // mouth.
  c.Fill([&](float x, float y) {
    return Intersect(Subtract(Circle(x, y, 0.5f, 0.51f, 0.075f), Circle(x, y, 0.5f, 0.5f, 0.062f)), 0.535f - y);
  }, Hex(0x7B3B2E));
  if (woman) {
    c.Fill([&](float x, float y) { return Box(x, y, 0.405f, 0.435f, 0.42f, 0.445f, 0.004f); }, eye);
    c.Fill([&](float x, float y) { return Box(x, y, 0.58f, 0.435f, 0.595f, 0.445f, 0.004f); }, eye);
  }
}

}  // namespace

void Avatars(Files& out) {
  static const Outfit kOutfits[] = {Outfit::Casual, Outfit::Basketball, Outfit::Farm, Outfit::Paramedic, Outfit::Pilot};
  for (int a = 0; a < kAvatars; ++a)
    for (int s = 0; s < kSkinTones; ++s) {
      Canvas c(kAvatarSize);
      // The first five avatars are men and the next five women in the same outfits: avatar 7 is 7
      // % 5 = 2, the farm outfit, on a woman.
      Avatar(c, kOutfits[a % 5], a >= 5, s);
      out["resources/Avatars/" + std::to_string(a) + "-" + std::to_string(s) + ".png"] = c.Png();
    }
}

}  // namespace offroad::artgen
