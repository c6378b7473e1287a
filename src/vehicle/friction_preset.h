#pragma once
// Tyre friction presets: the magic-formula curves of the surfaces.
#include <array>
#include <string>

#include "platform/core/reflect.h"
#include "vehicle/vehicle_common.h"

namespace offroad {

class FrictionPreset {
 public:
  enum class FrictionPresetEnum : int32_t {
    TarmacDry = 0,
    TarmacWet = 1,
    Gravel = 2,
    Grass = 3,
    Sand = 4,
    Snow = 5,
    Ice = 6,
    Generic = 7,
    Tracks = 8,
    Arcade = 9,
  };
  static constexpr int kCount = 10;

  FrictionPreset(std::string name, float B, float C, float D, float E);

  std::string name;
  std::array<float, 4> BCDE{};
  AnimationCurve curve;

  const AnimationCurve& Curve() const { return curve; }

  static float GetFrictionValue(float slip, float B, float C, float D, float E);

  // The presets in enum order, built on first use.
  static const std::array<const FrictionPreset*, kCount>& FrictionPresetList();
  static const FrictionPreset& Get(FrictionPresetEnum e);
  // Out-of-range indexes read the first preset.
  static const FrictionPreset& GetByIndex(int i);
  // -1 when no preset has that name.
  static int IndexOfName(const std::string& name);

 private:
  static AnimationCurve Build(float B, float C, float D, float E);
};

using FrictionPresetEnum = FrictionPreset::FrictionPresetEnum;

}  // namespace offroad

ENG_ENUM_NAMES(offroad::FrictionPreset::FrictionPresetEnum, "TarmacDry", "TarmacWet", "Gravel", "Grass", "Sand",
               "Snow", "Ice", "Generic", "Tracks", "Arcade");
