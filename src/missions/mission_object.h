/*
 * Holds the widgets of one task-list row and offers them by name through Visit. It has no logic of
 * its own: the code that builds the list writes into these references.
 */
#pragma once
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace offroad {

// One row of the task list.
class MissionObject : public eng::Behaviour {
 public:
  // The references start empty and are bound through Visit or by code.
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

  // A reference added above must be listed here too, or a visitor does not see it and it stays
  // empty unless code sets it.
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

}  // namespace offroad
