#pragma once
// Experience and player levels. Experience is a total that is never reset;
// xpForLevelUp[n] is the total needed to leave level n, and a player at level
// xpForLevelUp.size() is at the top.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Animator;
class GameObject;
class Slider;
class Text;
}  // namespace eng

namespace offroad {

class LevelUp;

class PlayerLevelController : public eng::Behaviour {
 public:
  static inline eng::Ref<PlayerLevelController> obj;  // set when it starts

  int currentLevel = 0;  // "PlayerLevel", 0-based; shown + 1
  int currentXp = 0;     // "PlayerXP"
  std::vector<int> xpForLevelUp;
  std::vector<int> coinsReward;  // paid when leaving level n
  std::vector<int> gemsReward;
  eng::Ref<eng::Slider> xpSlider;
  eng::Ref<eng::Text> xpText;
  eng::Ref<eng::Text> levelText;

  void Start() override;

  void AddXp(int xp);
  // Re-reads the stored level; true when the experience covers its threshold.
  bool CheckIfNeedLevelUp();
  // One level per call.
  void LevelUp();
  void UpdateSlider();

  // The number of levels that can be left.
  int levelCount() const { return int(xpForLevelUp.size()); }
  bool IsTopLevel() const { return currentLevel >= levelCount(); }

  template <class V>
  void Visit(V& v) {
    v.field("xpForLevelUp", xpForLevelUp);
    v.field("coinsReward", coinsReward);
    v.field("gemsReward", gemsReward);
    v.field("xpSlider", xpSlider);
    v.field("xpText", xpText);
    v.field("levelText", levelText);
    v.method("AddXp", &PlayerLevelController::AddXp);
    v.method("LevelUp", &PlayerLevelController::LevelUp);
    v.method("UpdateSlider", &PlayerLevelController::UpdateSlider);
  }

 private:
  void ReadStoredLevel();
  int Threshold(int index) const;
};

// Shared by the files of this group.
namespace level {

// The level-up panel's animator, which plays its "MissionCompleted" entry.
eng::Animator* PanelAnimator(eng::GameObject* go);

}  // namespace level

}  // namespace offroad
