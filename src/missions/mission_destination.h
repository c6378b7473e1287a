/*
 * Holds the settings and the visit state of the point that ends a mission. The trigger callbacks
 * fill the collider state, Update acts on it, and missionId links the point to its row in the
 * mission table.
 */
#pragma once
// Where a mission completes, once the car stands (nearly) still inside.
#include <string>
#include <vector>

#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Animator;
class Collider;
class Transform;
}  // namespace eng

namespace offroad {

class MissionDestination : public eng::Behaviour {
 public:
  int missionId = 0;
  eng::Ref<eng::Animator> character;
  std::vector<eng::Ref<eng::Animator>> inheritedCharacters;
  std::string characterName;
  eng::Ref<eng::Transform> characterPosition;
  // Run-time state, not exposed by Visit: null while no visit is waiting for the car to stop.
  eng::Ref<eng::Collider> enteredCollider;

  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;
  void SpawnCharacter();

  template <class V>
  void Visit(V& v) {
    v.field("missionId", missionId);
    v.field("character", character);
    v.field("inheritedCharacters", inheritedCharacters);
    v.field("characterName", characterName);
    v.field("characterPosition", characterPosition);
  }

 private:
  eng::Routine WaveAtEndOfFrame();
  VehicleColliders car_;
};

}  // namespace offroad
