// What of the player's customisation the cloud carries: owning a rim set or a
// steering wheel travels (it holds for every car), while what is fitted on
// each car, the cabin toys' slots, the colours, the drivetrain and the
// assists stay on the device.
#include <gtest/gtest.h>

#include "cloud_fixture.h"
#include "platform/store/pref_store.h"

namespace offroad {
namespace {
using namespace eng;
using testing::SyncWorld;

TEST(SaveRecord, OwnedRimsAndWheelsTravelWhatIsFittedStays) {
  SyncWorld w("customisation");
  w.games->SetSignInAnswer(false, SignInStatus::Canceled);
  w.Load();
  PlayerPrefs::DeleteAll();
  PlayerPrefs::SetInt("TutorialPassed", 1);
  PlayerPrefs::SetInt("InitialCoins", 1);
  for (int r : {0, 17, 111}) PlayerPrefs::SetInt("RimsStatus" + std::to_string(r), 1);
  PlayerPrefs::SetInt("SteeringWheelStatus6", 1);
  // Choices of car 2 and the device's toy slots.
  const char* const local[] = {"SelectedRims2",        "SelectedSteeringWheel2", "SelectedInteriorToySlot0",
                               "SelectedInteriorToySlot2", "Car2Drivetrain",     "Car2Abs",
                               "Car2Esp",              "Car2Tcs"};
  for (const char* k : local) PlayerPrefs::SetInt(k, 1);
  const char* const colours[] = {"CarColorR2", "RimsColorG2", "TintColorB2", "HeadlightColorR2", "ArrowsColorG2"};
  for (const char* k : colours) PlayerPrefs::SetFloat(k, 0.25f);

  const GameSaveStruct built = w.sync().GetCurrentDataNow();
  ASSERT_TRUE(built.rimsUpgrades && built.steeringWheelUpgrades);
  ASSERT_EQ(built.rimsUpgrades->size(), 112u);
  ASSERT_EQ(built.steeringWheelUpgrades->size(), 7u);
  for (int r = 0; r < 112; ++r)
    EXPECT_EQ((*built.rimsUpgrades)[size_t(r)], r == 0 || r == 17 || r == 111 ? 1 : 0) << "rim " << r;
  for (int s = 0; s < 7; ++s) EXPECT_EQ((*built.steeringWheelUpgrades)[size_t(s)], s == 6 ? 1 : 0) << "wheel " << s;

  // Through the bytes onto another device's empty store.
  const std::vector<uint8_t> bytes = Serialization::serialization(built);
  PlayerPrefs::DeleteAll();
  const GameSaveStruct back = Serialization::deserialization(bytes);
  ASSERT_FALSE(Serialization::dataIsNull) << Serialization::error;
  SynchronizationManager::SetNewPrefs(back);
  EXPECT_EQ(PlayerPrefs::GetInt("RimsStatus17"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("RimsStatus111"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("RimsStatus5"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("SteeringWheelStatus6"), 1);
  for (const char* k : local) EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k << " left the device";
  for (const char* k : colours) EXPECT_FALSE(PlayerPrefs::HasKey(k)) << k << " left the device";
}

}  // namespace
}  // namespace offroad
