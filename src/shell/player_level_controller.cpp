/*
 * Turns stored experience into player levels and pays the coins and gems for leaving each one.
 * Start loads both values from the key store and performs at most one pending level-up. AddXp only
 * raises the experience and redraws, so moving up takes a CheckIfNeedLevelUp followed by LevelUp.
 * LevelUp pays, stores the next level, flags the cloud sync and reports to analytics. The key
 * store holds the lasting values; currentLevel and currentXp are copies read back after each
 * write.
 */
#include "shell/player_level_controller.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/coins_controller.h"
#include "missions/missions_controller.h"
#include "shell/sound_controller.h"
#include "cloud/synchronization_manager.h"
#include "shell/content_manager.h"
#include "shell/gems_controller.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/saturating.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/level_up.h"

namespace offroad {

using namespace eng;
using namespace level;

ENG_REGISTER_COMPONENT(PlayerLevelController);
ENG_STATIC_RESET([] {
 PlayerLevelController::obj = nullptr; 
});
namespace level {

Animator* PanelAnimator(GameObject* go) {
  return go->GetComponent<Animator>();
}
}  // namespace level

void PlayerLevelController::Start() {
  obj = this;
  ReadStoredLevel();
  // Loaded before the check, because CheckIfNeedLevelUp re-reads the level but compares against
  // the currentXp already in memory.
  currentXp = keys::PlayerXP.Get();
  if (CheckIfNeedLevelUp())
    LevelUp();
  else
    UpdateSlider();
}

// A stored level may come from a build with more levels, a cloud record or a
// hand-edited store: anything at or past the table is the top level, and a
// negative one counts as level 0. The stored value itself is left alone.
void PlayerLevelController::ReadStoredLevel() {
  const int stored = keys::PlayerLevel.Get();
  if (stored < 0) {
    Log::Warning("PlayerLevelController: stored level " + std::to_string(stored) + " is negative; using level 0");
    currentLevel = 0;
  } else {
    currentLevel = stored;
  }
}

// An empty table returns early, since the clamp would otherwise get an upper bound of -1, below
// its lower bound. UpdateSlider relies on this when it asks for index n - 1 with no levels
// configured.
int PlayerLevelController::Threshold(int index) const {
  if (xpForLevelUp.empty()) return 0;
  return xpForLevelUp[size_t(std::clamp(index, 0, levelCount() - 1))];
}

bool PlayerLevelController::CheckIfNeedLevelUp() {
  ReadStoredLevel();
  // The bound is tested first so that the top level never indexes past the table. With thresholds
  // 100 and 250, level 1 at 250 experience is ready, while level 2 is not, whatever its
  // experience.
  return currentLevel < levelCount() && currentXp >= xpForLevelUp[size_t(currentLevel)];
}

void PlayerLevelController::AddXp(int xp) {
  const int n = levelCount();
  if (currentLevel < n) {
    int total = SaturatingAdd(currentXp, xp);
    // At the last level that can be left, experience stops at its threshold.
    if (currentLevel == n - 1) total = std::min(xpForLevelUp[size_t(currentLevel)], total);
    // With thresholds 100 and 250, level 1 at 240 gaining 30 stores 250 rather than 270. Level 0
    // has no such cap, so a large gain there can already cover later thresholds.
    keys::PlayerXP.Set(total);
    currentXp = keys::PlayerXP.Get();
  }
  UpdateSlider();
}

// Does not compare experience with the threshold itself; Start asks CheckIfNeedLevelUp first.
void PlayerLevelController::LevelUp() {
  if (IsTopLevel()) {
    Log::Warning("PlayerLevelController: LevelUp at the top level does nothing");
    return;
  }
  const size_t from = size_t(currentLevel);
  // A reward list shorter than the threshold table costs the player only the missing reward: the
  // level-up still goes through with 0.
  auto reward = [&](const std::vector<int>& list, const char* what) {
    if (from < list.size()) return list[from];
    Log::Warning(std::string("PlayerLevelController: no ") + what + " reward for level " + std::to_string(from) +
                 "; paying 0");
    return 0;
  };
  const int coins = reward(coinsReward, "coin");
  const int gems = reward(gemsReward, "gem");

  if (MainGameManager* mgm = MainGameManager::obj.get(); mgm && mgm->levelUpPanel) {
    offroad::LevelUp* panel = mgm->levelUpPanel.get();
    Show(panel->gameObject(), true);
    ui::SetText(panel->coinsReward, std::to_string(coins));
    ui::SetText(panel->gemsReward, std::to_string(gems));
    ui::SetTrigger(PanelAnimator(panel->gameObject()), "MissionCompleted");
  }
  if (SoundController::obj) SoundController::obj->PlayLevelUp();

  // The wallet does not mark the state dirty here: the level-up is pending.
  if (CoinsController::obj)
    CoinsController::obj->AddCoins(coins);
  else
    keys::PlayerCoinsAmount.Set(SaturatingAdd(keys::PlayerCoinsAmount.Get(), coins));
  if (GemsController::obj)
    GemsController::obj->AddGems(gems);
  else
    keys::PlayerGemsAmount.Set(SaturatingAdd(keys::PlayerGemsAmount.Get(), gems));

  keys::PlayerLevel.Set(currentLevel + 1);
  if (SynchronizationManager::obj) SynchronizationManager::obj->needSync = true;
  // Until this re-read currentLevel is still the level being left; the slider and the analytics
  // below need the new one.
  ReadStoredLevel();
  UpdateSlider();

  // Levels are stored from 0 but shown from 1: leaving level 0 stores 1 and reports 2.
  const int shown = currentLevel + 1;
  IAnalytics::Get().LogLevelUp(shown);
  IAnalytics::Get().SetUserProperty("UserLevel", std::to_string(shown));
}

void PlayerLevelController::UpdateSlider() {
  const int n = levelCount();
  if (currentLevel < n) {
    // The bar spans only the current level. With thresholds 100 and 250, level 1 at 180 experience
    // runs from 100 to 250 and the text reads 180/250.
    const int max = xpForLevelUp[size_t(currentLevel)];
    const int min = currentLevel > 0 ? xpForLevelUp[size_t(currentLevel - 1)] : 0;
    ui::SetSlider(xpSlider, float(min), float(max), float(currentXp));
    ui::SetText(xpText, std::to_string(currentXp) + "/" + std::to_string(max));
  } else {
    // Past the table there is no next threshold, so the bar runs from 0 to the last one.
    const int last = Threshold(n - 1);
    ui::SetSlider(xpSlider, 0, float(last), float(currentXp));
    ui::SetText(xpText, std::to_string(currentXp) + "/" + std::to_string(last));
  }
  // Widened: a stored level is only clamped from below, and the top one must not wrap.
  ui::SetText(levelText, std::to_string(int64_t(currentLevel) + 1));
}

}  // namespace offroad
