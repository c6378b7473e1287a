/*
 * Holds the settings of one checkpoint and the run-time state of the car's visit to it. Character
 * and cargo handling shared with other points comes from CargoPoint, while this class adds the
 * stop test, the story step and the tank games. Visit exposes the settings but not the collider
 * state.
 */
#pragma once
// A checkpoint the car reaches in order; it passes when the car stands (nearly)
// still inside, loading cargo or running a story step.
#include <string>

#include "missions/cargo_point.h"
#include "missions/mission.h"
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Collider;
class Transform;
}  // namespace eng

namespace offroad {

class MissionCheckPoint : public CargoPoint {
 public:
  int missionId = 0;
  int checkPointId = 0;
  int numberOfBoxes = 0;
  std::string boxToActivateName;
  Employer employer = Employer::Office;
  bool needCharacterParent = false;
  // Gates scriptId. The default id 0 is itself a real step, so the number alone cannot say that
  // there is none.
  bool scriptedContinuation = false;
  int scriptId = 0;
  // Story step 3 overwrites this at run time with the garage's save point.
  eng::Ref<eng::Transform> carSpawnPosition;
  bool needNewTask = false;
  bool dontNeedStop = false;
  // Null means nothing to do in Update. It is set on entry and cleared on exit, on disable and
  // just before the point passes.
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

}  // namespace offroad
