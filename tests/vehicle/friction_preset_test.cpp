// Friction presets: the magic-formula curves of the surfaces.
#include <gtest/gtest.h>

#include "vehicle/friction_preset.h"

namespace offroad {
namespace {

TEST(FrictionPreset, ListFollowsTheEnumAndCurvesFollowTheFormula) {
  const auto& list = FrictionPreset::FrictionPresetList();
  const char* names[] = {"TarmacDry", "TarmacWet", "Gravel", "Grass", "Sand", "Snow", "Ice", "Generic", "Tracks", "Arcade"};
  for (int i = 0; i < FrictionPreset::kCount; ++i) {
    EXPECT_EQ(list[size_t(i)]->name, names[i]);
    const auto& p = *list[size_t(i)];
    // The 60 keys sit on the formula; between keys the curve stays close to it.
    EXPECT_EQ(p.curve.length(), 60);
    for (int k = 0; k < 60; ++k) {
      float t = float(k) / 59.0f;
      EXPECT_NEAR(p.curve.Evaluate(t), FrictionPreset::GetFrictionValue(t, p.BCDE[0], p.BCDE[1], p.BCDE[2], p.BCDE[3]),
                  1e-5f);
    }
    // Flat beyond slip 1.
    EXPECT_FLOAT_EQ(p.curve.Evaluate(2.0f), p.curve.Evaluate(1.0f));
  }
  // Arcade peaks above 1 and Tracks far above: the limits scale with D.
  float arcadePeak = 0, tracksPeak = 0;
  for (int k = 0; k <= 100; ++k) {
    arcadePeak = std::max(arcadePeak, FrictionPreset::Get(FrictionPresetEnum::Arcade).curve.Evaluate(k / 100.0f));
    tracksPeak = std::max(tracksPeak, FrictionPreset::Get(FrictionPresetEnum::Tracks).curve.Evaluate(k / 100.0f));
  }
  EXPECT_GT(arcadePeak, 1.0f);
  EXPECT_LE(arcadePeak, 2.0f + 1e-4f);
  EXPECT_GT(tracksPeak, 1.0f);
  EXPECT_EQ(FrictionPreset::IndexOfName("Gravel"), 2);
  EXPECT_EQ(FrictionPreset::IndexOfName("Mud"), -1);
  EXPECT_EQ(&FrictionPreset::GetByIndex(42), list[0]) << "a bad index reads the first preset";
}

}  // namespace
}  // namespace offroad
