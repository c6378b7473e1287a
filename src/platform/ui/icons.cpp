/*
 * Holds the table of icon names with their codepoints and looks names up in it. The sprite loader
 * calls the lookup for paths under "Icons/" and stores the result as the sprite's glyph.
 */
#include "platform/ui/icons.h"

namespace eng {

// The table is built on the first call and shared by all later ones. Its names are views of string
// literals, so they stay valid for the whole run; a name built at run time would need storage of
// its own.
const std::vector<IconGlyph>& IconTable() {
  // Codepoints as the font's stylesheet lists them.
  static const std::vector<IconGlyph> table = {
      {"agriculture", 0xea79},
      {"airline_seat_recline_normal", 0xe637},
      {"anchor", 0xf1cd},
      {"arrow_back_ios_new", 0xe2ea},
      {"arrow_forward_ios", 0xe5e1},
      {"assignment", 0xe85d},
      {"build", 0xe869},
      {"business", 0xe0af},
      {"car_repair", 0xea56},
      {"check", 0xe5ca},
      {"check_circle", 0xe86c},
      {"close", 0xe5cd},
      {"diamond", 0xead5},
      {"directions_car", 0xe531},
      {"directions_car_filled", 0xeff7},
      {"emoji_events", 0xea23},
      {"face", 0xe87c},
      {"flag", 0xe153},
      {"fullscreen", 0xe5d0},
      {"grass", 0xf205},
      {"garage", 0xf011},
      {"inventory_2", 0xe1a1},
      {"keyboard_double_arrow_down", 0xead0},
      {"keyboard_double_arrow_up", 0xeacf},
      {"language", 0xe894},
      {"lightbulb", 0xe0f0},
      {"local_gas_station", 0xe546},
      {"local_police", 0xef56},
      {"local_shipping", 0xe558},
      {"location_disabled", 0xe1b6},
      {"lock", 0xe897},
      {"map", 0xe55b},
      {"menu", 0xe5d2},
      {"minor_crash", 0xebf1},
      {"monetization_on", 0xe263},
      {"movie", 0xe02c},
      {"my_location", 0xe55c},
      {"oil_barrel", 0xec15},
      {"navigation", 0xe55d},
      {"near_me", 0xe569},
      {"open_with", 0xe89f},
      {"person", 0xe7fd},
      {"phone_iphone", 0xe325},
      {"place", 0xe55f},
      {"play_arrow", 0xe037},
      {"radio_button_unchecked", 0xe836},
      {"redeem", 0xe8b1},
      {"school", 0xe80c},
      {"settings", 0xe8b8},
      {"shop", 0xe8c9},
      {"smart_display", 0xf06a},
      {"speed", 0xe9e4},
      {"sports_score", 0xf06e},
      {"star", 0xe838},
      {"storefront", 0xea12},
      {"swap_horiz", 0xe8d4},
      {"traffic", 0xe565},
      {"toys", 0xe332},
      {"tire_repair", 0xebc8},
      {"translate", 0xe8e2},
      {"tune", 0xe429},
      {"videocam", 0xe04b},
      {"water_drop", 0xe798},
      {"work", 0xe8f9},
      {"zoom_in", 0xe8ff},
      {"zoom_out", 0xe900},
  };
  return table;
}

// Scans from the front for an exact match, case included: "close" gives 0xe5cd, "Close" gives 0.
// The rows are not strictly sorted ("grass" stands before "garage"), so a binary search would miss
// some.
uint32_t IconCodepoint(std::string_view name) {
  for (const IconGlyph& g : IconTable())
    if (g.name == name) return g.codepoint;
  // 0 doubles as the failure value, so no row may use it as a codepoint.
  return 0;
}

}  // namespace eng
