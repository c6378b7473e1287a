/*
 * Declares the offer point: trigger callbacks drive the panel, and Update makes a single check
 * that is repeated after a reset.
 */
#pragma once
// Where a waiting character offers a mission; the accept panel opens while the
// car is inside.
#include "missions/cargo_point.h"
#include "missions/mission.h"
#include "missions/mission_points.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace eng {
class Collider;
}  // namespace eng

namespace offroad {

class MissionStartPoint : public CargoPoint {
 public:
  int missionId = 0;
  Employer employer = Employer::Office;
  // Cleared by OnDisable and by the controller's refresh, which makes Update check the offer
  // again.
  bool capacityChecked = false;
  // True from the car's first collider entering until its last one leaves or the point is
  // disabled.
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

}  // namespace offroad
