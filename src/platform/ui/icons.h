#pragma once
// Pictures drawn from the icon font (Debian's Material Design icons) rather
// than from an image file: a sprite at resource path "Icons/<name>" carries
// the glyph and the window draws it through the text path, sharp at any size.
#include <cstdint>
#include <string_view>
#include <vector>

namespace eng {

struct IconGlyph {
  std::string_view name;
  uint32_t codepoint;
};

// The icons the game uses, by the font's own names.
const std::vector<IconGlyph>& IconTable();
// 0 when the name is not in the table.
uint32_t IconCodepoint(std::string_view name);

}  // namespace eng
