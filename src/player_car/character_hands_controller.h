#pragma once
// The driver of the player's car: the chosen character model in the driver's
// seat, seen from outside, and the cabin arms seen from the cabin camera.
#include <array>
#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace offroad {

class CharacterHandsController : public eng::Behaviour {
 public:
  static inline eng::Ref<CharacterHandsController> obj;

  eng::Ref<eng::Transform> characterSpawnPoint;
  eng::Ref<eng::GameObject> character;
  eng::Ref<eng::GameObject> hands;
  std::array<std::string, 10> characterDrivers = {
      "man_casual_driver",   "man_basketball_player_driver",   "man_farm_driver",   "man_paramedic_driver",
      "man_pilot_driver",    "woman_casual_driver",            "woman_basketball_player_driver",
      "woman_farm_driver",   "woman_paramedic_driver",         "woman_pilot_driver"};
  eng::Ref<eng::Transform> leftIkTarget, rightIkTarget;
  eng::Ref<eng::Transform> leftIkTargetCharacter, rightIkTargetCharacter;
  eng::Ref<eng::Transform> leftFootTargetCharacter, rightFootTargetCharacter;

  void Awake() override;
  void OnDestroy() override;
  // Replaces the driver model with the stored "CharacterAvatar"'s; an index
  // with no model keeps the current one.
  void SpawnCharacter();
  void EnableHands();
  void EnableCharacter();

  template <class V>
  void Visit(V& v) {
    v.field("characterSpawnPoint", characterSpawnPoint);
    v.field("character", character);
    v.field("hands", hands);
    v.field("characterDrivers", characterDrivers);
    v.field("leftIkTarget", leftIkTarget);
    v.field("rightIkTarget", rightIkTarget);
    v.field("leftIkTargetCharacter", leftIkTargetCharacter);
    v.field("rightIkTargetCharacter", rightIkTargetCharacter);
    v.field("leftFootTargetCharacter", leftFootTargetCharacter);
    v.field("rightFootTargetCharacter", rightFootTargetCharacter);
    v.method("SpawnCharacter", &CharacterHandsController::SpawnCharacter);
    v.method("EnableHands", &CharacterHandsController::EnableHands);
    v.method("EnableCharacter", &CharacterHandsController::EnableCharacter);
  }
};

}  // namespace offroad
