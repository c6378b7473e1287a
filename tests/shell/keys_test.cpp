// The key registry: family spelling, presence flags, reader defaults.
#include <gtest/gtest.h>

#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "shell/core/keys.h"

namespace offroad {
namespace {
using eng::PlayerPrefs;

// Needs no test world, since names are spelled without touching the store. The index goes where
// the family puts it, at the end or in the middle as in Car3Abs, with no separator: EngineUpgrade2
// with index 0 reads EngineUpgrade20.
TEST(Keys, FamiliesAppendThePlainDecimalIndex) {
  EXPECT_EQ(keys::PurchasedCar.Name(10), "PurchasedCar10");
  EXPECT_EQ(keys::PurchasedCar.Name(7), "PurchasedCar7");
  EXPECT_EQ(keys::CarAbs.Name(3), "Car3Abs");
  EXPECT_EQ(keys::CarEngineMaxPowerModificator.Name(12), "Car12EngineMaxPowerModificator");
  EXPECT_EQ(keys::CarColorR.Name(5), "CarColorR5");
  EXPECT_EQ(keys::LastCheckPointOnMission.Name(12), "LastCheckPointOnMission12");
  EXPECT_EQ(keys::EngineUpgrade2.Name(0), "EngineUpgrade20");
  EXPECT_EQ(IndexedKey("Barrel", 4), "Barrel4");
}

TEST(Keys, FamiliesReadAndWriteTheSpelledKey) {
  eng::testing::ScopedWorld sw;
  keys::PurchasedCar.Set(10, 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PurchasedCar10"), 1);
  // The index is never padded with zeros.
  EXPECT_FALSE(PlayerPrefs::HasKey("PurchasedCar010"));
  EXPECT_EQ(keys::PurchasedCar.Get(1), 0) << "car 1 is a different key from car 10";
}

TEST(Keys, PresenceFlagsCountWhateverTheirValue) {
  eng::testing::ScopedWorld sw;
  EXPECT_FALSE(keys::TutorialPassed.IsSet());
  // A stored 0 still counts as set, because IsSet asks whether the key exists and not what it
  // holds. Set without an argument writes 1.
  PlayerPrefs::SetInt("TutorialPassed", 0);
  EXPECT_TRUE(keys::TutorialPassed.IsSet());
  keys::InitialCoins.Set();
  EXPECT_EQ(PlayerPrefs::GetInt("InitialCoins"), 1);
}

TEST(Keys, ReaderDefaultsWhenAbsent) {
  eng::testing::ScopedWorld sw;
  EXPECT_FLOAT_EQ(keys::GeneralVolume.Get(), 0.5f);
  EXPECT_FLOAT_EQ(keys::MusicVolume.Get(), 0.4f);
  EXPECT_FLOAT_EQ(keys::MapScale.Get(), 0.85f);
  // This key and the next share one stored name but differ in their default, so an absent value
  // reads as 450 through one and 0 through the other.
  EXPECT_FLOAT_EQ(keys::GameTimeOfDay.Get(), 450.0f);
  EXPECT_FLOAT_EQ(keys::GameTimeInRecord.Get(), 0.0f);
  EXPECT_EQ(keys::GameTimeOfDay.name, keys::GameTimeInRecord.name);
  EXPECT_EQ(keys::VibrationEnabled.Get(), 1);
  // Families carry a default too: an absent CarTcs reads as 1 for any index, unlike PurchasedCar,
  // which reads as 0.
  EXPECT_EQ(keys::CarTcs.Get(4), 1);
  EXPECT_FLOAT_EQ(keys::HeadlightColorB.Get(2), 0.3f);
  // A value of the wrong type reads as the default, not as garbage.
  PlayerPrefs::SetString("GeneralVolume", "loud");
  EXPECT_FLOAT_EQ(keys::GeneralVolume.Get(), 0.5f);
}

}  // namespace
}  // namespace offroad
