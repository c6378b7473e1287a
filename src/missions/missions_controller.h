#pragma once
// The mission engine: which start points are offered, accepting a mission,
// its checkpoints, its completion with the reward and the chain to the next.
// Missions never fail; one stays active until its destination is reached.
#include <memory>
#include <vector>

#include "missions/mission.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Animator;
class Sprite;
class Transform;
}  // namespace eng

namespace offroad {

class MissionCheckPoint;
class MissionStartPoint;
class MissionDestination;
struct MissionsData;

class MissionsController : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionsController> obj;
  // The next chain mission, mirrored from "MissionToActivate".
  static inline int missionToActivate = 0;

  std::shared_ptr<eng::Sprite> tutorialSprite, officeSprite, citizenSprite, harborSprite, carServiceSprite,
      racingSprite, waterDeliverySprite, farmerSprite, policeSprite, vinnieSprite, santaSprite;
  std::vector<Mission> missions;
  std::vector<int> activeMissionsIds;                 // accepted, unfinished, in order of acceptance
  std::vector<eng::Ref<eng::Transform>> gasStations;  // [0]: the tutorial's first station
  eng::Ref<eng::GameObject> ufo;
  bool needToyReward = false;
  int missionIdToyReward = 0;  // 0: show toyRewardId instead
  int toyRewardId = 0;
  bool firstUpdate = false;
  bool needToyInBeginningOfGame = false;

  void Awake() override;
  void Update() override;

  Mission* GetMission(int id);
  const Mission* GetMission(int id) const;
  bool IsMissionActive(int id) const;
  bool IsValidMission(int id) const { return id >= 0 && id < int(missions.size()); }

  void UpdateAllStartPoints();
  eng::Routine UpdateAllStartPointsRoutine();
  void StartUpdatePointsRoutine();
  void InitializeMission(int missionId);
  void CheckPointPassed(int missionId, int checkPointId);
  void CompleteMission(int missionId);
  void AssignMissionStartPoint(int missionIndex);
  void RefreshMissionCheckPointPreview(MissionCheckPoint* point);
  void EnableCheckPointAfterCutScene();
  void EnableCheckPointAfterCutScene1();
  void SetMissionStartPointsVisibleForTestDrive(bool visible);
  void SetGarageObjectsVisibleForTestDrive(bool visible);
  bool NoMissionsAvailableInShop() const;
  void MissionCompletedNotification(int missionId, bool doubled);
  eng::Routine CheckStartPoints();

  // The employer's icon; null for a value outside the enumeration.
  std::shared_ptr<eng::Sprite> EmployerSprite(Employer employer) const;
  // The selected car's trunk minus what the active missions take.
  int FreeTrunkSpace() const;
  // Brings a stored or decoded record into the table's range: entries past the
  // table are ignored, active ids outside it or repeated are dropped.
  void ApplyMissionsData(const MissionsData& data);
  MissionsData BuildMissionsData() const;
  // Stored checkpoint progress of a mission, or -1 when none; a value past the
  // last checkpoint reads as the last, so the mission resumes at its destination.
  int StoredProgress(int missionId) const;

  template <class V>
  void Visit(V& v) {
    v.field("tutorialSprite", tutorialSprite);
    v.field("officeSprite", officeSprite);
    v.field("citizenSprite", citizenSprite);
    v.field("harborSprite", harborSprite);
    v.field("carServiceSprite", carServiceSprite);
    v.field("racingSprite", racingSprite);
    v.field("waterDeliverySprite", waterDeliverySprite);
    v.field("farmerSprite", farmerSprite);
    v.field("policeSprite", policeSprite);
    v.field("vinnieSprite", vinnieSprite);
    v.field("santaSprite", santaSprite);
    v.field("missions", missions);
    v.field("activeMissionsIds", activeMissionsIds);
    v.field("gasStations", gasStations);
    v.field("ufo", ufo);
    v.field("needToyReward", needToyReward);
    v.field("missionIdToyReward", missionIdToyReward);
    v.field("toyRewardId", toyRewardId);
    v.method("UpdateAllStartPoints", &MissionsController::UpdateAllStartPoints);
    v.method("StartUpdatePointsRoutine", &MissionsController::StartUpdatePointsRoutine);
    v.method("InitializeMission", &MissionsController::InitializeMission);
    v.method("CompleteMission", &MissionsController::CompleteMission);
    v.method("AssignMissionStartPoint", &MissionsController::AssignMissionStartPoint);
    v.method("EnableCheckPointAfterCutScene", &MissionsController::EnableCheckPointAfterCutScene);
    v.method("EnableCheckPointAfterCutScene1", &MissionsController::EnableCheckPointAfterCutScene1);
  }

 private:
  void ShowStartPoint(int m, bool reshowOnly);
  void ConfigureCheckPoint(int m, int i);
  void ResumePoints(int id);
  void RecreateUfo();
  void UseStoryGarage();
  void OpenMissionGarage(bool vinnie);
  void SaveMissionsData();
  MissionCheckPoint* CheckPointOf(int m, int i) const;
  MissionStartPoint* StartPointOf(int m) const;
  MissionDestination* DestinationOf(int m) const;
  bool refreshing_ = false;
};

}  // namespace offroad
