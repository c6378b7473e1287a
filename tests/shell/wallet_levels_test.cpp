// Wallet and levels: saturation, the dirty-flag rule, thresholds and caps,
// and stored levels outside the table.
#include <gtest/gtest.h>

#include <climits>

#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell_fixture.h"
#include "shell/coins_controller.h"
#include "cloud/synchronization_manager.h"
#include "shell/gems_controller.h"
#include "shell/player_level_controller.h"
#include "shell/level_up.h"

namespace offroad {
namespace {
using namespace eng;

using offroad::testing::Make;

// Pointers into the test's world, valid only while that world lives.
struct Levels {
  PlayerLevelController* level;
  Slider* slider;
  Text* xpText;
  Text* levelText;
};

// Thresholds 100, 300, 600: three levels can be left, level 3 is the top.
Levels MakeLevels(eng::testing::ScopedWorld& sw) {
  // A test stores its level and experience before calling this, because the controller reads them
  // as it starts. That start may already level up, so a test that needs an exact state sets it
  // again afterwards.
  Levels l;
  l.slider = GameObject::Create("Xp")->AddComponent<Slider>();
  l.xpText = GameObject::Create("XpText")->AddComponent<Text>();
  l.levelText = GameObject::Create("LevelText")->AddComponent<Text>();
  l.level = Make<PlayerLevelController>("Level", [&](PlayerLevelController& p) {
    p.xpForLevelUp = {100, 300, 600};
    p.coinsReward = {1000, 2000, 3000};
    p.gemsReward = {1, 2, 3};
    p.xpSlider = l.slider;
    p.xpText = l.xpText;
    p.levelText = l.levelText;
  });
  sw.Frames(1);
  return l;
}

TEST(Wallet, AmountsSaturateAtTheInt32Limits) {
  eng::testing::ScopedWorld sw;
  Text* counter = GameObject::Create("Coins")->AddComponent<Text>();
  CoinsController* coins = Make<CoinsController>("Wallet", [&](CoinsController& c) { c.coinsAmount = counter; });
  GemsController* gems = Make<GemsController>("Gems");
  // Five below the limit, so adding 100 would pass it by 95; the sum stops at INT_MAX and the
  // counter shows the same number.
  PlayerPrefs::SetInt("PlayerCoinsAmount", INT_MAX - 5);
  coins->AddCoins(100);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), INT_MAX);
  EXPECT_EQ(counter->text, std::to_string(INT_MAX));
  PlayerPrefs::SetInt("PlayerGemsAmount", INT_MIN + 1);
  gems->SubtractGems(10);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerGemsAmount"), INT_MIN);
  // Adding a negative amount must stop at the lower limit too. In wrapping 32-bit arithmetic
  // INT_MIN + INT_MIN would give 0 and wipe out the debt.
  gems->AddGems(INT_MIN);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerGemsAmount"), INT_MIN);
  // Written behind the controller's back: the result of 700 shows that the subtraction starts from
  // the store and not from the amount the controller last held.
  PlayerPrefs::SetInt("PlayerCoinsAmount", 1000);
  coins->SubtractCoins(300);
  EXPECT_EQ(coins->coins, 700);
  EXPECT_EQ(counter->text, "700");
}

TEST(Wallet, ChangesMarkTheStateDirtyUnlessALevelUpIsPending) {
  eng::testing::ScopedWorld sw;
  SynchronizationManager* sync = Make<SynchronizationManager>("Sync");
  CoinsController* coins = Make<CoinsController>("Wallet");
  coins->AddCoins(5);
  EXPECT_FALSE(sync->needSync) << "no level controller: not dirty";
  Levels l = MakeLevels(sw);
  // Cleared because setting up the levels may have marked the state already; only the next
  // AddCoins is under test.
  sync->needSync = false;
  coins->AddCoins(5);
  EXPECT_TRUE(sync->needSync);
  sync->needSync = false;
  // 100 is exactly the threshold of level 0. Store and controller are set by hand so that a
  // level-up is pending without AddXp having run.
  PlayerPrefs::SetInt("PlayerXP", 100);
  l.level->currentXp = 100;
  coins->AddCoins(5);
  EXPECT_FALSE(sync->needSync) << "the pending level-up will mark it";
  l.level->LevelUp();
  EXPECT_TRUE(sync->needSync);
}

// The bar starts at the threshold before the current one: level 1 runs from 100 to 300, level 2
// from 300 to 600. At the top it runs from 0 to the last threshold. The level shown is one more
// than the level stored.
TEST(Levels, ThresholdsCapsAndTheBar) {
  struct Case {
    int level, xp, add;
    int storedXp;
    float min, max;
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {0, 0, 50, 50, 0, 100, "50/100", "1"},
      {1, 150, 500, 650, 100, 300, "650/300", "2"},   // below the last level: no cap
      {2, 400, 500, 600, 300, 600, "600/600", "3"},   // the last level that can be left caps
      {3, 600, 500, 600, 0, 600, "600/600", "4"},     // top level: unchanged, last threshold
      {9, 600, 500, 600, 0, 600, "600/600", "10"},    // a stored level past the table is the top
  };
  for (const Case& c : cases) {
    eng::testing::ScopedWorld sw;
    PlayerPrefs::SetInt("PlayerLevel", c.level);
    PlayerPrefs::SetInt("PlayerXP", c.xp);
    Levels l = MakeLevels(sw);
    PlayerPrefs::SetInt("PlayerLevel", c.level);  // undo any level-up at start
    // The controller keeps its own copies, so they are put back together with the stored level.
    l.level->currentLevel = c.level;
    l.level->currentXp = c.xp;
    l.level->AddXp(c.add);
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerXP"), c.storedXp) << c.level;
    EXPECT_FLOAT_EQ(l.slider->minValue, c.min) << c.level;
    EXPECT_FLOAT_EQ(l.slider->maxValue, c.max) << c.level;
    EXPECT_EQ(l.xpText->text, c.text) << c.level;
    EXPECT_EQ(l.levelText->text, c.shown) << c.level;
  }
}

TEST(Levels, ExactThresholdLevelsUpOneLevelPerCheck) {
  eng::testing::ScopedWorld sw;
  Levels l = MakeLevels(sw);
  // Thresholds count total experience, which a level-up does not use up. 300 meets 100 at level 0
  // and 300 at level 1, then falls short of 600 at level 2, so exactly two level-ups follow.
  l.level->AddXp(300);  // covers levels 0 and 1
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), 0) << "adding experience never levels up by itself";
  ASSERT_TRUE(l.level->CheckIfNeedLevelUp());
  l.level->LevelUp();
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 1000) << "the reward of the level left";
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerGemsAmount"), 1);
  const auto* e = LocalAnalytics::Current()->LastEvent(IAnalytics::kEventLevelUp);
  ASSERT_NE(e, nullptr);
  // std::get must name the exact type held, so the level has to be sent as a 64-bit integer.
  EXPECT_EQ(std::get<int64_t>(e->params.at(0).value), 2) << "the level now shown";
  EXPECT_EQ(LocalAnalytics::Current()->userProperties().at("UserLevel"), "2");
  ASSERT_TRUE(l.level->CheckIfNeedLevelUp()) << "exactly at the next threshold";
  l.level->LevelUp();
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), 2);
  EXPECT_FALSE(l.level->CheckIfNeedLevelUp());
}

TEST(Levels, StoredLevelsOutsideTheTableDoNotIndexIt) {
  // 3 is the first index past the three entries, and 50 is far beyond them.
  for (int stored : {3, 50}) {
    eng::testing::ScopedWorld sw;
    PlayerPrefs::SetInt("PlayerLevel", stored);
    PlayerPrefs::SetInt("PlayerXP", 99999);
    Levels l = MakeLevels(sw);
    l.level->LevelUp();  // at or past the top: nothing to pay
    l.level->AddXp(10);
    // Experience above the last threshold is neither cut down to 600 nor raised by the 10 just
    // added.
    EXPECT_EQ(l.xpText->text, "99999/600") << stored;
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), stored) << "the stored value is kept";
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerCoinsAmount"), 0) << stored;
  }
  {
    // The highest stored level still shows one past itself, never a wrapped number.
    eng::testing::ScopedWorld sw;
    PlayerPrefs::SetInt("PlayerLevel", INT_MAX);
    PlayerPrefs::SetInt("PlayerXP", 700);
    Levels l = MakeLevels(sw);
    // INT_MAX + 1 does not fit in 32 bits, so the shown level must be computed in a wider type.
    EXPECT_EQ(l.levelText->text, "2147483648");
    EXPECT_EQ(l.xpText->text, "700/600");
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerLevel"), INT_MAX);
  }
  {
    eng::testing::ScopedWorld sw;
    PlayerPrefs::SetInt("PlayerLevel", -4);
    PlayerPrefs::SetInt("PlayerXP", 50);
    Levels l = MakeLevels(sw);
    EXPECT_EQ(l.level->currentLevel, 0) << "a negative level reads as level 0";
    EXPECT_EQ(l.xpText->text, "50/100");
  }
  eng::testing::ScopedWorld sw;
  // No thresholds, rewards or widgets at all: each call has to return without reading a table or a
  // missing text.
  PlayerLevelController* empty = Make<PlayerLevelController>("Empty");
  sw.Frames(1);
  empty->AddXp(10);
  empty->LevelUp();
  EXPECT_FALSE(empty->CheckIfNeedLevelUp());
}

}  // namespace
}  // namespace offroad
