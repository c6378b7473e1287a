/*
 * Declares a panel component whose templates, icons and colours are supplied through Visit, while
 * its lists of spawned objects are filled at run time. OnEnable is the single entry point: it
 * reads MissionsController, spawns titles and rows under missionsParent and remembers them, so
 * that the next enable can remove them.
 */
#pragma once
// The task list: the active missions at their current step, then the offers
// with what they need.
#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"

namespace eng {
class GameObject;
class Sprite;
class Transform;
class Prefab;
}  // namespace eng

namespace offroad {

class MissionObject;

class MissionsPanelController : public eng::Behaviour {
 public:
  // Parent given to every title and row; they are spawned in display order, active part first.
  eng::Ref<eng::Transform> missionsParent;
  // Row and title templates, by resource path; a row's template carries a
  // MissionObject.
  std::shared_ptr<eng::Prefab> activeMissionTemplate;
  std::shared_ptr<eng::Prefab> availableMissionTemplate;
  std::shared_ptr<eng::Prefab> activeTasksTitleTemplate;
  std::shared_ptr<eng::Prefab> availableTasksTitleTemplate;
  std::shared_ptr<eng::Prefab> noActiveTasksTemplate;
  // Left out of Visit, like the two row lists below, because OnEnable rebuilds all three. After it
  // has run, this one has exactly two entries, either of which may be null.
  std::vector<eng::Ref<eng::GameObject>> spawnedTitles;
  std::vector<eng::Ref<MissionObject>> missionObjectsActive;
  std::vector<eng::Ref<MissionObject>> missionObjectsAvailable;
  std::shared_ptr<eng::Sprite> tutorialIcon, officeIcon, harborIcon, citizenIcon, carServiceIcon, waterDeliveryIcon,
      farmIcon, racingIcon, policeIcon, vinnieIcon, santaIcon;
  // Colours of the trunk need and box icon on an offer: green when the free space covers the need,
  // red otherwise. Both are defaults that Visit can replace.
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
  // Takes the employer as an int and returns null for an unknown value. racingToo decides whether
  // Racing yields its icon or null: offers pass true, active rows pass false.
  std::shared_ptr<eng::Sprite> Icon(int employer, bool racingToo) const;
};

}  // namespace offroad
