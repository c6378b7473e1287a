#pragma once
// The volume inside a mission garage: while the car stands in it during the
// garage flow, the fixed garage camera replaces the car's own cameras.
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace eng {
class Collider;
class GameObject;
}  // namespace eng

namespace offroad {

class CameraChanger;
class MissionGarageEntryPoint;

class MissionGarageCameraTrigger : public eng::Behaviour {
 public:
  static inline eng::Ref<MissionGarageCameraTrigger> obj;  // the garage the story uses now
  eng::Ref<eng::GameObject> garageCamera;
  eng::Ref<CameraChanger> cameraChanger;
  bool carInGarage = false;
  bool dontNeedLights = false;
  eng::Ref<eng::Collider> enteredCollider;
  eng::Ref<MissionGarageEntryPoint> missionGarageEntryPoint;
  bool tutorialWasShown = false;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnTriggerEnter(eng::Collider* other) override;
  void OnTriggerStay(eng::Collider* other) override;
  void OnTriggerExit(eng::Collider* other) override;

  void EnableGarageCamera();
  void DisableGarageCamera();
  void RefreshCurrentVehicleCameraChanger();
  void RestoreCurrentVehicleCamera();
  void DisableCurrentVehicleCameras();
  // The garage has been opened for the car to drive in or out.
  bool IsGarageCameraFlowActive() const;
  void TryShowPoliceUfoAgentTutorial();
  // Makes the volume of that garage the one the story uses now (each garage
  // has its own; the mission engine picks by the story's progress).
  static void UseGarage(const MissionGarageEntryPoint* entry);

  template <class V>
  void Visit(V& v) {
    v.field("garageCamera", garageCamera);
    v.field("missionGarageEntryPoint", missionGarageEntryPoint);
    v.method("EnableGarageCamera", &MissionGarageCameraTrigger::EnableGarageCamera);
    v.method("DisableGarageCamera", &MissionGarageCameraTrigger::DisableGarageCamera);
  }

 private:
  // A test drive keeps the garage out of play.
  void ClearForTestDrive(bool onlyIfCameraActive);
};

}  // namespace offroad
