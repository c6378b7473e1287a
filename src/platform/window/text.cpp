/*
 * Turns UTF-8 text into positioned glyph quads that sample one shared single-channel atlas. Init
 * opens the fonts and has to succeed before the metric calls, which read the first font directly.
 * Layout splits text at newlines, decodes it, orders it for mixed writing directions, shapes it
 * run by run and rasterises glyphs the atlas lacks; LayoutWrapped calls it to measure words and
 * again for the final result. Icons take a separate entry point but share the atlas, its glyph
 * cache and the dirty flag.
 */
#include "platform/window/text.h"

#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>

namespace eng::win {
namespace {

// Tried in order for each character.
const char* kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};

// DejaVu's monospace faces, for texts that ask for a monospace font (tables
// laid out in columns of characters).
const char* kMonoFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

const char* kIconFontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
// Text fonts are keyed by their index in `fonts`, which is at most 4, so this key cannot collide
// with them.
constexpr int kIconFontKey = 1000;  // its glyphs' key in the atlas, apart from the text fonts'

// Malformed input becomes U+FFFD and never stops the layout. For example C3 A9 gives 3 from the
// lead byte, then (3 << 6) | 0x29 = 0xE9.
std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    char32_t cp;
    int n;
    if (c < 0x80) cp = c, n = 1;
    else if ((c >> 5) == 6) cp = c & 0x1f, n = 2;
    else if ((c >> 4) == 14) cp = c & 0x0f, n = 3;
    else if ((c >> 3) == 30) cp = c & 0x07, n = 4;
    else { ++i; out.push_back(0xfffd); continue; }
    // A sequence cut off by the end of the string yields one replacement for all that is left of
    // it.
    if (i + size_t(n) > s.size()) { out.push_back(0xfffd); break; }
    bool bad = false;
    for (int k = 1; k < n; ++k) {
      unsigned char cc = (unsigned char)s[i + size_t(k)];
      if ((cc >> 6) != 2) bad = true;
      cp = (cp << 6) | (cc & 0x3f);
    }
    out.push_back(bad ? 0xfffd : cp);
    // After a bad sequence only the lead byte is skipped, so C3 41 gives U+FFFD and then a proper
    // 'A'.
    i += bad ? 1 : size_t(n);
  }
  return out;
}

}  // namespace

// Drops the listed tags, opening or closing, and keeps the text between them:
// "<color=red>hi</color>" becomes "hi". An unknown tag or a '<' with no '>' after it stays as
// literal text.
std::string StripRichText(std::string_view s) {
  std::string out;
  static const char* tags[] = {"color", "size", "b", "i", "material", "quad"};
  for (size_t i = 0; i < s.size();) {
    if (s[i] == '<') {
      size_t close = s.find('>', i);
      if (close != std::string_view::npos) {
        std::string_view body = s.substr(i + 1, close - i - 1);
        if (!body.empty() && body[0] == '/') body.remove_prefix(1);
        // With no '=' find returns npos, and substr then takes the whole body.
        std::string_view name = body.substr(0, body.find('='));
        bool known = false;
        for (const char* t : tags) known = known || name == t;
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    out.push_back(s[i++]);
  }
  return out;
}

struct TextShaper::Impl {
  FT_Library lib = nullptr;
  struct Font {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    int size = 0;
  };
  std::vector<Font> fonts;
  // -1 means the face could not be opened, and Layout then picks fonts as for ordinary text.
  int mono = -1, monoBold = -1;  // into `fonts`, after the fallbacks
  Font icons;  // the icon font, apart from the text fallbacks
  struct Slot {
    float left, top, w, h;  // bearing and size in pixels
    float u0, v0, u1, v1;
  };
  // Keyed by font key, glyph index and pixel size, so each size of a glyph has its own bitmap.
  std::map<std::tuple<int, unsigned, int>, Slot> glyphs;
  // The atlas fills in rows from the top: the pen marks the next free texel and rowH the tallest
  // glyph of the current row.
  int penX = 1, penY = 1, rowH = 0;

  // A face holds one current size, and the HarfBuzz font keeps a scale taken from it. Both must
  // change together, or advances would belong to another size than the bitmaps.
  void Size(Font& f, int px) {
    if (f.size == px) return;
    FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(px));
    hb_ft_font_changed(f.hb);
    f.size = px;
  }
  // The glyph's slot in the atlas, rasterised on first use.
  const Slot& Raster(Font& font, int fontKey, unsigned glyph, int px, std::vector<uint8_t>& atlas, bool& dirty) {
    auto key = std::make_tuple(fontKey, glyph, px);
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    Size(font, px);
    // If loading or rendering fails, this empty slot is cached all the same: the glyph isn't tried
    // again, and callers skip it by its zero size.
    Slot s{};
    if (!FT_Load_Glyph(font.face, glyph, FT_LOAD_DEFAULT) && !FT_Render_Glyph(font.face->glyph, FT_RENDER_MODE_NORMAL)) {
      FT_GlyphSlot gs = font.face->glyph;
      const int w = int(gs->bitmap.width), h = int(gs->bitmap.rows);
      // One texel stays blank between glyphs so that filtering does not bleed. A glyph 10 wide
      // placed at 1 covers 1 to 10, and the pen moves on to 12.
      if (penX + w + 1 >= kAtlasSize) {
        penX = 1;
        penY += rowH + 1;
        rowH = 0;
      }
      if (penY + h + 1 >= kAtlasSize) {
        // Full: start again; glyphs of this frame are laid out anew next frame.
        std::fill(atlas.begin(), atlas.end(), 0);
        // This ends every slot reference handed out earlier, so callers copy what they need before
        // asking for the next glyph.
        glyphs.clear();
        penX = penY = 1;
        rowH = 0;
      }
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          atlas[size_t(penY + y) * kAtlasSize + size_t(penX + x)] = gs->bitmap.buffer[y * gs->bitmap.pitch + x];
      const float S = float(kAtlasSize);
      s = {float(gs->bitmap_left), float(gs->bitmap_top), float(w), float(h), penX / S, penY / S, (penX + w) / S,
           (penY + h) / S};
      penX += w + 1;
      rowH = std::max(rowH, h);
      dirty = true;
    }
    return glyphs.emplace(key, s).first->second;
  }
  // Trying the preferred font first keeps spaces and punctuation in the run of their neighbours
  // instead of splitting it. If no font has the character the result is still a valid index, and
  // glyph 0, the font's missing-glyph shape, is drawn.
  int FontFor(char32_t c, int prefer) const {
    if (prefer >= 0 && FT_Get_Char_Index(fonts[size_t(prefer)].face, c)) return prefer;
    for (size_t i = 0; i < fonts.size(); ++i)
      if (FT_Get_Char_Index(fonts[i].face, c)) return int(i);
    return prefer >= 0 ? prefer : 0;
  }
};

TextShaper::TextShaper() : impl_(std::make_unique<Impl>()), atlas_(size_t(kAtlasSize) * kAtlasSize, 0) {}

// Each HarfBuzz font holds its own reference to its face, so both are released, and the library
// goes last because the faces belong to it.
TextShaper::~TextShaper() {
  for (auto& f : impl_->fonts) {
    hb_font_destroy(f.hb);
    FT_Done_Face(f.face);
  }
  if (impl_->icons.hb) hb_font_destroy(impl_->icons.hb);
  if (impl_->icons.face) FT_Done_Face(impl_->icons.face);
  if (impl_->lib) FT_Done_FreeType(impl_->lib);
}

int TextShaper::fontCount() const { return int(impl_->fonts.size()); }

bool TextShaper::Init(std::string& error) {
  if (FT_Init_FreeType(&impl_->lib)) {
    error = "FreeType did not start";
    return false;
  }
  for (const char* path : kFontFiles) {
    FT_Face face = nullptr;
    if (!std::filesystem::exists(path) || FT_New_Face(impl_->lib, path, 0, &face)) continue;
    FT_Set_Pixel_Sizes(face, 0, 16);
    impl_->fonts.push_back({face, hb_ft_font_create_referenced(face), 16});
  }
  // Checked before the monospace faces are added: one of those alone is not enough. After success
  // fonts[0] is thus a general text font.
  if (impl_->fonts.empty()) {
    error = std::string("no font found (install fonts-dejavu-core): ") + kFontFiles[0];
    return false;
  }
  for (int i = 0; i < 2; ++i) {
    FT_Face face = nullptr;
    if (!std::filesystem::exists(kMonoFontFiles[i]) || FT_New_Face(impl_->lib, kMonoFontFiles[i], 0, &face)) continue;
    FT_Set_Pixel_Sizes(face, 0, 16);
    impl_->fonts.push_back({face, hb_ft_font_create_referenced(face), 16});
    (i == 0 ? impl_->mono : impl_->monoBold) = int(impl_->fonts.size()) - 1;
  }
  // Without the bold face, bold monospace text uses the regular one; if that is absent too, both
  // stay -1.
  if (impl_->monoBold < 0) impl_->monoBold = impl_->mono;
  // The icon font is optional, and Init succeeds without it.
  FT_Face face = nullptr;
  if (std::filesystem::exists(kIconFontFile) && !FT_New_Face(impl_->lib, kIconFontFile, 0, &face)) {
    FT_Set_Pixel_Sizes(face, 0, 16);
    impl_->icons = {face, hb_ft_font_create_referenced(face), 16};
  }
  return true;
}

bool TextShaper::hasIconFont() const { return impl_->icons.face != nullptr; }

bool TextShaper::HasIcon(uint32_t codepoint) const {
  return impl_->icons.face && FT_Get_Char_Index(impl_->icons.face, codepoint) != 0;
}

// Gives the icon's quad relative to a pen at the origin on the baseline, y upwards. On false,
// `out` is left untouched.
bool TextShaper::Icon(uint32_t codepoint, int px, GlyphQuad& out) {
  Impl::Font& f = impl_->icons;
  if (!f.face || px <= 0) return false;
  px = std::min(px, 256);
  const unsigned glyph = FT_Get_Char_Index(f.face, codepoint);
  if (!glyph) return false;
  const Impl::Slot& s = impl_->Raster(f, kIconFontKey, glyph, px, atlas_, dirty_);
  if (s.w <= 0 || s.h <= 0) return false;
  out = {s.left, s.top - s.h, s.left + s.w, s.top, s.u0, s.v0, s.u1, s.v1};
  return true;
}

float TextShaper::Ascender(int px) {
  auto& f = impl_->fonts[0];
  impl_->Size(f, px);
  // FreeType metrics are in 1/64 pixel, so 832 means 13 pixels.
  return float(f.face->size->metrics.ascender) / 64.0f;
}

float TextShaper::LineHeight(int px) {
  auto& f = impl_->fonts[0];
  impl_->Size(f, px);
  return float(f.face->size->metrics.height) / 64.0f;
}

// Lays the text out unwrapped first and keeps that result when it fits or when maxWidth is not
// positive. Otherwise it builds a copy with newlines inserted and lays that out.
void TextShaper::LayoutWrapped(std::string_view utf8, int px, float maxWidth, std::vector<TextLine>& out, Face face) {
  Layout(utf8, px, out, face);
  bool wide = false;
  for (const TextLine& l : out) wide = wide || l.width > maxWidth;
  if (!wide || maxWidth <= 0) return;
  // Words are measured alone and joined greedily; kerning across a space is
  // too small to move a break.
  std::vector<TextLine> one;
  Layout(" ", px, one, face);
  const float space = one.empty() ? 0 : one[0].width;
  std::string wrapped;
  size_t start = 0;
  while (true) {
    const size_t nl = utf8.find('\n', start);
    const std::string_view para = utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    float x = 0;
    bool first = true;
    for (size_t w = 0; w <= para.size();) {
      size_t e = para.find(' ', w);
      if (e == std::string_view::npos) e = para.size();
      const std::string_view word = para.substr(w, e - w);
      // Empty words come from leading, trailing or repeated spaces; skipping them collapses such
      // spaces in wrapped text.
      if (!word.empty()) {
        Layout(word, px, one, face);
        const float ww = one.empty() ? 0 : one[0].width;
        // With maxWidth 100, a space of 5 and words of 40, 50 and 30, the second ends at 95 and
        // stays, while the third would reach 130 and starts a new line. A word wider than the
        // limit gets a line to itself, unbroken.
        if (!first && x + space + ww > maxWidth) {
          wrapped += '\n';
          x = 0;
          first = true;
        }
        if (!first) {
          wrapped += ' ';
          x += space;
        }
        wrapped += word;
        x += ww;
        first = false;
      }
      w = e + 1;
    }
    if (nl == std::string_view::npos) break;
    wrapped += '\n';
    start = nl + 1;
  }
  Layout(wrapped, px, out, face);
}

// Gives one TextLine for each newline-separated piece, empty pieces included, so "a\n" yields two
// lines and empty text one line of width 0.
void TextShaper::Layout(std::string_view utf8, int px, std::vector<TextLine>& out, Face face) {
  out.clear();
  if (impl_->fonts.empty() || px <= 0) return;
  const int wanted = face == Face::Mono ? impl_->mono : face == Face::MonoBold ? impl_->monoBold : -1;
  px = std::min(px, 256);
  size_t start = 0;
  while (true) {
    size_t nl = utf8.find('\n', start);
    std::string_view lineText = utf8.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    TextLine line;
    std::u32string text = DecodeUtf8(lineText);
    const int n = int(text.size());
    if (n > 0) {
      std::vector<FriBidiCharType> types(static_cast<size_t>(n));
      std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
      std::vector<FriBidiLevel> levels(static_cast<size_t>(n));
      const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
      fribidi_get_bidi_types(chars, n, types.data());
      fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
      // A neutral base lets FriBidi take the paragraph direction from the first strongly
      // directional character.
      FriBidiParType base = FRIBIDI_PAR_ON;
      if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));
      // Runs of one level and one font, in logical order.
      struct Run {
        int begin, end, font, level;
      };
      std::vector<Run> runs;
      int prevFont = -1;
      for (int i = 0; i < n; ++i) {
        int f = wanted >= 0 && FT_Get_Char_Index(impl_->fonts[size_t(wanted)].face, text[size_t(i)])
                    ? wanted
                    : impl_->FontFor(text[size_t(i)], prevFont);
        // Remembered so that the next character prefers the same font, which keeps runs long.
        prevFont = f;
        if (!runs.empty() && runs.back().font == f && runs.back().level == levels[size_t(i)]) runs.back().end = i + 1;
        else runs.push_back({i, i + 1, f, levels[size_t(i)]});
      }
      // Visual order: reverse every stretch at or above each odd level, from the highest down.
      int maxLevel = 0, minOdd = 255;
      for (auto& r : runs) {
        maxLevel = std::max(maxLevel, r.level);
        if (r.level % 2) minOdd = std::min(minOdd, r.level);
      }
      // For runs A0 B1 C2 D2 (letter, then level), level 2 swaps C and D, then level 1 reverses B
      // D C, giving A C D B. With no odd level minOdd stays 255 and nothing moves.
      for (int lv = maxLevel; lv >= minOdd && lv > 0; --lv)
        for (size_t i = 0; i < runs.size();) {
          if (runs[i].level < lv) { ++i; continue; }
          size_t j = i;
          while (j < runs.size() && runs[j].level >= lv) ++j;
          std::reverse(runs.begin() + long(i), runs.begin() + long(j));
          i = j;
        }
      float pen = 0;
      hb_buffer_t* buf = hb_buffer_create();
      for (const Run& r : runs) {
        auto& font = impl_->fonts[size_t(r.font)];
        // Needed even when every glyph is cached, since Raster sets the size only on a miss and
        // shaping reads it.
        impl_->Size(font, px);
        hb_buffer_reset(buf);
        // The whole line is passed with the run as a range, so HarfBuzz sees the neighbouring
        // characters and can join letters across a run boundary.
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), n, unsigned(r.begin), r.end - r.begin);
        hb_buffer_set_direction(buf, r.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        // The direction is already set, so this fills in only the script and language.
        hb_buffer_guess_segment_properties(buf);
        hb_shape(font.hb, buf, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned g = 0; g < count; ++g) {
          // After shaping, `codepoint` holds a glyph index of this font, no longer a character.
          const Impl::Slot& s = impl_->Raster(font, r.font, info[g].codepoint, px, atlas_, dirty_);
          if (s.w > 0 && s.h > 0) {
            float x0 = pen + float(pos[g].x_offset) / 64.0f + s.left;
            float y1 = float(pos[g].y_offset) / 64.0f + s.top;
            line.quads.push_back({x0, y1 - s.h, x0 + s.w, y1, s.u0, s.v0, s.u1, s.v1});
          }
          // Blank glyphs such as spaces add no quad but still move the pen, so the width includes
          // trailing spaces.
          pen += float(pos[g].x_advance) / 64.0f;
        }
      }
      hb_buffer_destroy(buf);
      line.width = pen;
    }
    out.push_back(std::move(line));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

}  // namespace eng::win
