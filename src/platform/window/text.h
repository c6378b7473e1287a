#pragma once
// Text as glyph quads: FreeType rasterises, HarfBuzz shapes, FriBidi orders
// right-to-left runs. DejaVu serves Latin, Cyrillic, Greek, Arabic and
// Hebrew; Debian's Lohit and WenQuanYi fonts take Devanagari and Han, kana
// and Hangul; the icon font draws the "Icons/" sprites. Glyphs go into one
// atlas as they are first drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng::win {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels from the line's origin, y up
  float u0, v0, u1, v1;  // atlas coordinates; v0 at the glyph's top
};

struct TextLine {
  std::vector<GlyphQuad> quads;
  float width = 0;  // advance of the whole line
};

class TextShaper {
 public:
  TextShaper();
  ~TextShaper();
  // Loads the fonts that are installed; false when not even the first is.
  bool Init(std::string& error);
  // The face a text asks for; the others serve characters it lacks.
  enum class Face { Sans, Mono, MonoBold };
  // One line per '\n'.
  void Layout(std::string_view utf8, int pixelSize, std::vector<TextLine>& out, Face face = Face::Sans);
  // As Layout, with a line that is wider than maxWidth broken at its spaces
  // (a single word wider than that stays whole).
  void LayoutWrapped(std::string_view utf8, int pixelSize, float maxWidth, std::vector<TextLine>& out,
                     Face face = Face::Sans);
  // A glyph of the icon font (Debian's Material Design icons), at a pixel
  // size: its quad from the pen origin, y up. False when the font is not
  // installed or has no such glyph.
  bool Icon(uint32_t codepoint, int pixelSize, GlyphQuad& out);
  bool hasIconFont() const;
  bool HasIcon(uint32_t codepoint) const;
  float Ascender(int pixelSize);
  float LineHeight(int pixelSize);

  // One byte of coverage per texel, row 0 at the top.
  static constexpr int kAtlasSize = 1024;
  const std::vector<uint8_t>& atlas() const { return atlas_; }
  // Set when glyphs were added since the last Clean().
  bool dirty() const { return dirty_; }
  void Clean() { dirty_ = false; }
  int fontCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<uint8_t> atlas_;
  bool dirty_ = false;
};

// Drops markup (<color=..>, <size=..>, <b>, <i> and their ends) for drawing.
std::string StripRichText(std::string_view s);

}  // namespace eng::win
