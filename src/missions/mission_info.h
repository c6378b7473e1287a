/*
 * Declares the panel that offers one mission. The code that opens it fills in the texts and sets
 * missionId; enabling the object then works out the gates, and AcceptMission acts on the same id.
 * The description can be typed out meanwhile by a routine that the panel owns and can stop.
 */
#pragma once
// The accept panel: the mission's text typed out, its reward, and its trunk and
// level gates.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Image;
class Text;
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
  // Must be set before the object is enabled, as OnEnable reads it then. An id with no mission
  // leaves the gates unchanged and makes AcceptMission do nothing.
  int missionId = 0;
  eng::Ref<eng::GameObject> acceptTaskButton;
  eng::Ref<eng::GameObject> notEnoughSpaceWarning;
  eng::Ref<eng::GameObject> levelInfo;
  eng::Ref<eng::GameObject> levelTooLow;
  eng::Ref<eng::Text> minimumLevel;
  // Despite its name, this colour also marks a level that is high enough.
  eng::Color enoughSpace = eng::Color::white;
  // Used for a lack of trunk space and for too low a level alike.
  eng::Color notEnoughSpace = eng::Color::red;
  eng::Ref<eng::GameObject> rewardParent;
  eng::Ref<eng::GameObject> collectibleMissionParent;
  eng::Ref<eng::Text> collectiblesDeliveredText;

  void OnEnable() override;
  void AcceptMission();
  // Types the description in over a few seconds, as the giver speaks.
  void TypeDescription(const std::string& text, float seconds);
  // Ends the typing where it stands; the rest of the text is not filled in.
  void StopTyping();

  // The typing handle is left out, as it belongs to a running routine and not to the panel's
  // setup.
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

}  // namespace offroad
