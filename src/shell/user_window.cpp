/*
 * Fills the profile window from the stored keys whenever it is enabled, and writes none of them.
 * The experience and reward tables come from PlayerLevelController and the car list from
 * ContentManager; the code copes with either being absent. The stored level counts from 0 and
 * indexes the tables directly, so the player sees it one higher.
 */
#include "shell/user_window.h"

#include <algorithm>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/localization/localization.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/core/show.h"
#include "shell/core/ui_access.h"
#include "shell/main_game_manager.h"
#include "shell/player_level_controller.h"
#include "shell/user_panel.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(UserWindow);

namespace {
std::string Term(const char* term, const std::string& value) { return Localization::GetTranslation(term) + " " + value; }
// Gives 0 outside the list, so a reward list may be shorter than the experience table.
int At(const std::vector<int>& v, int i) { return i >= 0 && size_t(i) < v.size() ? v[size_t(i)] : 0; }
}  // namespace

void UserWindow::OnEnable() {
  ui::SetText(username, keys::CharacterName.Get());
  if (auto sprite = ui::LoadSprite(AvatarSpritePath(keys::CharacterAvatar.Get(), keys::SelectedCharacterSkin.Get())))
    ui::SetSprite(avatar, sprite);
  // A negative stored level counts as 0, which keeps the table lookups below in range.
  const int level = std::max(0, keys::PlayerLevel.Get());
  const int x = keys::PlayerXP.Get();
  ui::SetText(playerLevel, Term("player_level", std::to_string(level + 1)));

  const PlayerLevelController* plc = PlayerLevelController::obj.get();
  // Used for all three tables when there is no controller. With an empty experience table neither
  // branch below runs, so the experience text and bar stay as they were.
  static const std::vector<int> kNone;
  const std::vector<int>& t = plc ? plc->xpForLevelUp : kNone;
  const std::vector<int>& coins = plc ? plc->coinsReward : kNone;
  const std::vector<int>& gems = plc ? plc->gemsReward : kNone;
  // A stored level at or beyond the table (a longer table's save) is the top.
  const bool top = level >= int(t.size());
  int rewardIndex = level;
  if (!t.empty() && !top) {
    ui::SetText(xp, std::to_string(x) + "/" + std::to_string(t[size_t(level)]));
    // The table holds running totals, and the bar spans the current level only. With {100, 250},
    // level 1 and 180 experience, the text is "180/250" and the bar runs from 100 to 250 with its
    // value at 180.
    ui::SetSlider(xpSlider, float(level > 0 ? t[size_t(level - 1)] : 0), float(t[size_t(level)]), float(x));
    for (auto& o : rewardsObjects) Show(o.get(), true);
    Show(maxLevelMessage.get(), false);
  } else if (!t.empty()) {
    // At the top there is no next threshold, so the bar spans from 0 to the last one.
    const int last = t.back();
    ui::SetText(xp, std::to_string(x) + "/" + std::to_string(last));
    ui::SetSlider(xpSlider, 0, float(last), float(x));
    for (auto& o : rewardsObjects) Show(o.get(), false);
    Show(maxLevelMessage.get(), true);
    // The level itself is past the table here, so the rewards are read from its last entry.
    rewardIndex = int(t.size()) - 1;
  }
  ui::SetText(levelUpRewardCoins, std::to_string(At(coins, rewardIndex)));
  ui::SetText(levelUpRewardGems, std::to_string(At(gems, rewardIndex)));

  int owned = 0;
  if (const ContentManager* content = ContentManager::obj.get())
    for (size_t i = 0; i < content->cars.size(); ++i)
      if (keys::PurchasedCar.Get(int(i)) > 0) ++owned;
  ui::SetText(totalCars, Term("cars_in_garage", std::to_string(owned)));
  ui::SetText(totalTreasures, Term("treasures_found", std::to_string(keys::TotalTreasures.Get())));
  ui::SetText(totalRaces, Term("races_won", std::to_string(keys::levelID.Get())));
}

void UserWindow::CloseMenu() {
  if (MainGameManager* m = MainGameManager::obj.get()) m->ReturnToDriving();
}

}  // namespace offroad
