#pragma once
// The three kinds of mission point in the world: the start point where a
// waiting character offers a mission, the checkpoints the car reaches in
// order, and the destination. Checkpoints and destinations fire only when the
// player's car stands (nearly) still inside them; every point reacts only to
// colliders tagged "Vehicle".
#include <string>
#include <vector>

#include "missions/mission.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Animator;
class Collider;
class Transform;
}  // namespace eng

namespace offroad {

// The car's colliders inside a trigger. A car with several colliders is
// inside until the last of them has left.
class VehicleColliders {
 public:
  // True when this enter is the car's first collider inside.
  bool Enter(eng::Collider* c);
  // True when this exit is the car's last collider leaving.
  bool Exit(eng::Collider* c);
  void Clear() { inside_.clear(); }
  bool Any();
  eng::Collider* First();

 private:
  std::vector<eng::Ref<eng::Collider>> inside_;
};

bool IsVehicleCollider(eng::Collider* c);
// The speed at or below which a stopped car counts as standing, in m/s.
inline constexpr float kStopSpeed = 1.0f;

// What a start point and a checkpoint share: a waiting character, one handed
// over from an earlier point, and the preview of the cargo loaded there.
class CargoPoint : public eng::Behaviour {
 public:
  eng::Ref<eng::Animator> character;
  eng::Ref<eng::Animator> inheritedCharacter;
  std::string characterName;  // under "Characters/"; empty: no own character
  eng::Ref<eng::Transform> characterPosition;
  std::vector<eng::Ref<eng::Transform>> cargoPreviewSlots;
  std::vector<eng::Ref<eng::GameObject>> cargoPreviewObjects;

  void RefreshCargoPreview() { SpawnCargoPreview(); }
  void DestroyCargoPreview();
  bool HasCargoPreviewSlots() const;
  virtual void SpawnCargoPreview() = 0;

 protected:
  // Shows `count` boxes beside the point; never a car slot's override.
  void ShowCargo(int count, const std::string& boxName, Employer employer);
  template <class V>
  void VisitCharacter(V& v) {
    v.field("character", character);
    v.field("inheritedCharacter", inheritedCharacter);
    v.field("characterName", characterName);
    v.field("characterPosition", characterPosition);
    v.field("cargoPreviewSlots", cargoPreviewSlots);
  }
};

class MissionStartPoint : public CargoPoint {
 public:
  int missionId = 0;
  Employer employer = Employer::Office;
  bool capacityChecked = false;
  bool isInTrigger = false;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  void SpawnCharacter();
  void SpawnCargoPreview() override;
  void SetCargoPreviewActive(bool active);
  void CapacityCheck();

  template <class V>
  void Visit(V& v) {
    v.field("missionId", missionId);
    v.field("employer", employer);
    VisitCharacter(v);
    v.field("capacityChecked", capacityChecked);
  }

 private:
  void CarLeft(bool panelOnlyWhenPresent);
  void HideOffer();
  eng::Routine WaveAtEndOfFrame();
  VehicleColliders car_;
};

class MissionCheckPoint : public CargoPoint {
 public:
  int missionId = 0;
  int checkPointId = 0;
  int numberOfBoxes = 0;
  std::string boxToActivateName;
  Employer employer = Employer::Office;
  bool needCharacterParent = false;
  bool scriptedContinuation = false;
  int scriptId = 0;
  eng::Ref<eng::Transform> carSpawnPosition;
  bool needNewTask = false;
  bool dontNeedStop = false;
  eng::Ref<eng::Collider> enteredCollider;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  void SpawnCharacter();
  void SpawnCargoPreview() override;

  template <class V>
  void Visit(V& v) {
    v.field("missionId", missionId);
    v.field("checkPointId", checkPointId);
    v.field("numberOfBoxes", numberOfBoxes);
    v.field("boxToActivateName", boxToActivateName);
    v.field("employer", employer);
    VisitCharacter(v);
    v.field("needCharacterParent", needCharacterParent);
    v.field("scriptedContinuation", scriptedContinuation);
    v.field("scriptId", scriptId);
    v.field("carSpawnPosition", carSpawnPosition);
    v.field("needNewTask", needNewTask);
    v.field("dontNeedStop", dontNeedStop);
  }

 private:
  void Pass();
  void StoryStep();
  void OpenTankPanel(eng::GameObject* panel);
  void LoadBoxes();
  eng::Routine WaveAtEndOfFrame();
  VehicleColliders car_;
};

class MissionDestination : public eng::Behaviour {
 public:
  int missionId = 0;
  eng::Ref<eng::Animator> character;
  std::vector<eng::Ref<eng::Animator>> inheritedCharacters;
  std::string characterName;
  eng::Ref<eng::Transform> characterPosition;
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

// Inside a point: shows the stop-the-car hint and stops the characters waving.
class TutorialTrigger : public eng::Behaviour {
 public:
  bool stopCarPanel = false;
  eng::Ref<MissionDestination> missionDestination;
  eng::Ref<MissionStartPoint> missionStart;

  void OnEnable() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  template <class V>
  void Visit(V& v) {
    v.field("stopCarPanel", stopCarPanel);
  }

 private:
  void SetWaving(bool waving);
  VehicleColliders car_;
};

// Sets a character's "isWaving" flag.
void SetWaving(eng::Animator* character, bool waving);

}  // namespace offroad
