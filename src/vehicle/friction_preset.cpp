/*
 * Holds ten fixed tyre friction curves, built once on first request and looked up by enum, index
 * or name. Each preset keeps its four coefficients and a sampled curve of the same formula that
 * GetFrictionValue evaluates exactly.
 */
#include "vehicle/friction_preset.h"

#include <cmath>

namespace offroad {

FrictionPreset::FrictionPreset(std::string n, float B, float C, float D, float E)
    : name(std::move(n)), BCDE{B, C, D, E}, curve(Build(B, C, D, E)) {}

// The sign of slip is dropped, so both directions give the same grip. The sine limits the result
// to D, so TarmacDry peaks at 0.92.
float FrictionPreset::GetFrictionValue(float slip, float B, float C, float D, float E) {
  float x = B * std::fabs(slip);
  return D * std::sin(C * std::atan(x - E * (x - std::atan(x))));
}

AnimationCurve FrictionPreset::Build(float B, float C, float D, float E) {
  // 60 keys over slip 0..1; slips above 1 read the last key.
  AnimationCurve c;
  // Dividing by 59 puts the first key at 0 and the last at exactly 1.
  for (int i = 0; i < 60; ++i) {
    float t = float(i) / 59.0f;
    float x = B * t;
    c.AddKey(t, D * std::sin(C * std::atan(x - E * (x - std::atan(x)))));
  }
  return c;
}

const std::array<const FrictionPreset*, FrictionPreset::kCount>& FrictionPreset::FrictionPresetList() {
  // The order must match the enum, because Get casts the enum value straight to an index.
  static const FrictionPreset presets[kCount] = {
      {"TarmacDry", 12.5f, 2.05f, 0.92f, 0.97f}, {"TarmacWet", 13.2f, 2.35f, 0.82f, 1.0f},
      {"Gravel", 9.0f, 1.1f, 0.8f, 1.0f},        {"Grass", 8.4f, 1.3f, 0.5f, 0.4f},
      {"Sand", 8.0f, 1.2f, 0.6f, 0.5f},          {"Snow", 8.5f, 1.1f, 0.4f, 0.9f},
      {"Ice", 4.0f, 2.0f, 0.1f, 1.0f},           {"Generic", 8.0f, 1.9f, 0.8f, 0.99f},
      {"Tracks", 0.1f, 2.0f, 15.0f, 1.0f},       {"Arcade", 4.0f, 1.0f, 2.0f, 0.5f},
  };
  static const std::array<const FrictionPreset*, kCount> list = [] {
    std::array<const FrictionPreset*, kCount> l{};
    for (int i = 0; i < kCount; ++i) l[i] = &presets[i];
    return l;
  }();
  return list;
}

const FrictionPreset& FrictionPreset::Get(FrictionPresetEnum e) { return GetByIndex(int(e)); }

const FrictionPreset& FrictionPreset::GetByIndex(int i) {
  const auto& l = FrictionPresetList();
  // A failed IndexOfName result of -1 passed in here therefore yields TarmacDry.
  if (i < 0 || i >= kCount) i = 0;
  return *l[i];
}

int FrictionPreset::IndexOfName(const std::string& n) {
  const auto& l = FrictionPresetList();
  for (int i = 0; i < kCount; ++i)
    if (l[i]->name == n) return i;
  return -1;
}

}  // namespace offroad
