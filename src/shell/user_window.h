/*
 * Declares a window whose widgets are listed in Visit and filled in OnEnable. CloseMenu is listed
 * there too, so it can be bound by name.
 */
#pragma once
// The profile window: name, avatar, level and experience towards the next
// level with its rewards, and the player's totals.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace eng

namespace offroad {

class UserWindow : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> username;
  eng::Ref<eng::Image> avatar;
  eng::Ref<eng::Text> playerLevel;
  // Runs from the previous level's threshold to the next one, or from 0 to the last threshold at
  // the top level.
  eng::Ref<eng::Slider> xpSlider;
  eng::Ref<eng::Text> xp;
  eng::Ref<eng::Text> levelUpRewardCoins;
  eng::Ref<eng::Text> levelUpRewardGems;
  eng::Ref<eng::Text> totalCars;
  eng::Ref<eng::Text> totalTreasures;
  eng::Ref<eng::Text> totalRaces;
  // Shown while there is a level to reach and hidden at the top, the reverse of maxLevelMessage.
  std::vector<eng::Ref<eng::GameObject>> rewardsObjects;
  eng::Ref<eng::GameObject> maxLevelMessage;

  // Values are read at this moment only; a key that changes while the window is open shows at the
  // next enable.
  void OnEnable() override;
  void CloseMenu();

  template <class V>
  void Visit(V& v) {
    v.field("username", username);
    v.field("avatar", avatar);
    v.field("playerLevel", playerLevel);
    v.field("xpSlider", xpSlider);
    v.field("xp", xp);
    v.field("levelUpRewardCoins", levelUpRewardCoins);
    v.field("levelUpRewardGems", levelUpRewardGems);
    v.field("totalCars", totalCars);
    v.field("totalTreasures", totalTreasures);
    v.field("totalRaces", totalRaces);
    v.field("rewardsObjects", rewardsObjects);
    v.field("maxLevelMessage", maxLevelMessage);
    v.method("CloseMenu", &UserWindow::CloseMenu);
  }
};

}  // namespace offroad
