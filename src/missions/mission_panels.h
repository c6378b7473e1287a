#pragma once
// The player's view of the mission engine: the accept panel with its trunk and
// level gates, the completion notice and what follows it (tutorial panel,
// level-up, toy), the presents progress panel and the task list.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Image;
class Sprite;
class Text;
class Transform;
class Prefab;
}  // namespace eng

namespace offroad {

class MissionInfo : public eng::Behaviour {
 public:
  eng::Ref<eng::Image> employerImage;
  eng::Ref<eng::Text> title;
  eng::Ref<eng::Text> description;
  eng::Ref<eng::Text> numberOfBoxes;
  eng::Ref<eng::Image> boxIcon;
  eng::Ref<eng::Text> coinsReward;
  eng::Ref<eng::Text> gemsReward;
  eng::Ref<eng::Text> xpReward;
  int missionId = 0;
  eng::Ref<eng::GameObject> acceptTaskButton;
  eng::Ref<eng::GameObject> notEnoughSpaceWarning;
  eng::Ref<eng::GameObject> levelInfo;
  eng::Ref<eng::GameObject> levelTooLow;
  eng::Ref<eng::Text> minimumLevel;
  eng::Color enoughSpace = eng::Color::white;
  eng::Color notEnoughSpace = eng::Color::red;
  eng::Ref<eng::GameObject> rewardParent;
  eng::Ref<eng::GameObject> collectibleMissionParent;
  eng::Ref<eng::Text> collectiblesDeliveredText;

  void OnEnable() override;
  void AcceptMission();
  // Types the description in over a few seconds, as the giver speaks.
  void TypeDescription(const std::string& text, float seconds);
  void StopTyping();

  template <class V>
  void Visit(V& v) {
    v.field("employerImage", employerImage);
    v.field("title", title);
    v.field("description", description);
    v.field("numberOfBoxes", numberOfBoxes);
    v.field("boxIcon", boxIcon);
    v.field("coinsReward", coinsReward);
    v.field("gemsReward", gemsReward);
    v.field("xpReward", xpReward);
    v.field("missionId", missionId);
    v.field("acceptTaskButton", acceptTaskButton);
    v.field("notEnoughSpaceWarning", notEnoughSpaceWarning);
    v.field("levelInfo", levelInfo);
    v.field("levelTooLow", levelTooLow);
    v.field("minimumLevel", minimumLevel);
    v.field("enoughSpace", enoughSpace);
    v.field("notEnoughSpace", notEnoughSpace);
    v.field("rewardParent", rewardParent);
    v.field("collectibleMissionParent", collectibleMissionParent);
    v.field("collectiblesDeliveredText", collectiblesDeliveredText);
    v.method("AcceptMission", &MissionInfo::AcceptMission);
  }

 private:
  eng::Routine Typing(std::string text, float seconds);
  eng::RoutineHandle typing_;
};

class MissionCompleted : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> descriptionText;
  eng::Ref<eng::Text> coinsReward;
  eng::Ref<eng::Text> gemsReward;
  eng::Ref<eng::Text> xpReward;
  eng::Ref<eng::GameObject> nextTutorialPanel;

  void AnimationEnded();
  eng::Routine ShowNewTutorialPanel();

  template <class V>
  void Visit(V& v) {
    v.field("descriptionText", descriptionText);
    v.field("coinsReward", coinsReward);
    v.field("gemsReward", gemsReward);
    v.field("xpReward", xpReward);
    v.field("nextTutorialPanel", nextTutorialPanel);
    v.method("AnimationEnded", &MissionCompleted::AnimationEnded);
  }
};

class MissionProgressPanel : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> collectiblesProgress;
  void AnimationEnded();
  eng::Routine ShowNewTutorialPanel();
  template <class V>
  void Visit(V& v) {
    v.field("collectiblesProgress", collectiblesProgress);
    v.method("AnimationEnded", &MissionProgressPanel::AnimationEnded);
  }
};

// One row of the task list.
class MissionObject : public eng::Behaviour {
 public:
  eng::Ref<eng::Text> title;
  eng::Ref<eng::Text> description;
  eng::Ref<eng::Image> employerIcon;
  eng::Ref<eng::Text> coins;
  eng::Ref<eng::Text> gems;
  eng::Ref<eng::Text> xp;
  eng::Ref<eng::GameObject> boxesRequirements;
  eng::Ref<eng::GameObject> missionsRequirements;
  eng::Ref<eng::Text> trunkCapacity;
  eng::Ref<eng::Image> boxIcon;
  eng::Ref<eng::GameObject> rewardParent;
  eng::Ref<eng::GameObject> collectibleMissionParent;
  eng::Ref<eng::Text> collectiblesDeliveredText;

  template <class V>
  void Visit(V& v) {
    v.field("title", title);
    v.field("description", description);
    v.field("employerIcon", employerIcon);
    v.field("coins", coins);
    v.field("gems", gems);
    v.field("xp", xp);
    v.field("boxesRequirements", boxesRequirements);
    v.field("missionsRequirements", missionsRequirements);
    v.field("trunkCapacity", trunkCapacity);
    v.field("boxIcon", boxIcon);
    v.field("rewardParent", rewardParent);
    v.field("collectibleMissionParent", collectibleMissionParent);
    v.field("collectiblesDeliveredText", collectiblesDeliveredText);
  }
};

class MissionsPanelController : public eng::Behaviour {
 public:
  eng::Ref<eng::Transform> missionsParent;
  // Row and title templates, by resource path; a row's template carries a
  // MissionObject.
  std::shared_ptr<eng::Prefab> activeMissionTemplate;
  std::shared_ptr<eng::Prefab> availableMissionTemplate;
  std::shared_ptr<eng::Prefab> activeTasksTitleTemplate;
  std::shared_ptr<eng::Prefab> availableTasksTitleTemplate;
  std::shared_ptr<eng::Prefab> noActiveTasksTemplate;
  std::vector<eng::Ref<eng::GameObject>> spawnedTitles;
  std::vector<eng::Ref<MissionObject>> missionObjectsActive;
  std::vector<eng::Ref<MissionObject>> missionObjectsAvailable;
  std::shared_ptr<eng::Sprite> tutorialIcon, officeIcon, harborIcon, citizenIcon, carServiceIcon, waterDeliveryIcon,
      farmIcon, racingIcon, policeIcon, vinnieIcon, santaIcon;
  eng::Color green = eng::Color::green;
  eng::Color red = eng::Color::red;

  void OnEnable() override;

  template <class V>
  void Visit(V& v) {
    v.field("missionsParent", missionsParent);
    v.field("activeMissionTemplate", activeMissionTemplate);
    v.field("availableMissionTemplate", availableMissionTemplate);
    v.field("activeTasksTitleTemplate", activeTasksTitleTemplate);
    v.field("availableTasksTitleTemplate", availableTasksTitleTemplate);
    v.field("noActiveTasksTemplate", noActiveTasksTemplate);
    v.field("tutorialIcon", tutorialIcon);
    v.field("officeIcon", officeIcon);
    v.field("harborIcon", harborIcon);
    v.field("citizenIcon", citizenIcon);
    v.field("carServiceIcon", carServiceIcon);
    v.field("waterDeliveryIcon", waterDeliveryIcon);
    v.field("farmIcon", farmIcon);
    v.field("racingIcon", racingIcon);
    v.field("policeIcon", policeIcon);
    v.field("vinnieIcon", vinnieIcon);
    v.field("santaIcon", santaIcon);
    v.field("green", green);
    v.field("red", red);
  }

 private:
  std::shared_ptr<eng::Sprite> Icon(int employer, bool racingToo) const;
};

// Opens the toy panel with toy `toyIndex`'s picture; nothing for a toy that
// is not in the catalogue.
void ShowToyReceived(int toyIndex);
// The task list's and the accept panel's text of a localisation term.
std::string Term(std::string_view term);

}  // namespace offroad
