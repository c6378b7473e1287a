#pragma once
// What the tuning and telemetry windows show of a car. The language has no
// reflection, so each module lists its tunable fields and its readouts in a
// template next to its fields:
//
//   template <class R> void Marked(R& r) {
//     r.setting("maxPower", maxPower, ShowInSettings(10, 1000, 10));
//     r.telemetry("RPM", RPM());
//   }
//
// The tuning window keeps a pointer to each field it shows; the telemetry
// window reads the values each time it refreshes. Light on purpose: module
// headers include it.
#include <string_view>

namespace offroad {

// A field the tuning window shows: its label (the field's name when empty)
// and the range and step its buttons keep it in. Bool fields ignore them.
struct ShowInSettings {
  std::string_view name;
  float min = 0, max = 1, step = 0.1f;
  constexpr ShowInSettings() = default;
  constexpr ShowInSettings(float mn, float mx, float st) : min(mn), max(mx), step(st) {}
  constexpr ShowInSettings(std::string_view n, float mn, float mx, float st) : name(n), min(mn), max(mx), step(st) {}
};

// The readouts a module lists with r.telemetry(name, value) carry this mark:
// the window prints them with two decimals.
struct ShowInTelemetry {};

}  // namespace offroad
