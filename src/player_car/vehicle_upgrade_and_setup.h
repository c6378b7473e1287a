#pragma once
// What the player bought and chose for the driven car, applied to it: engine
// and wheel upgrades, drivetrain, driving assists, the two timed additives and
// the engine-sound set of the highest engine upgrade.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/math/mathf.h"
#include "vehicle/vehicle_common.h"

namespace eng {
class Animator;
class GameObject;
class ParticleSystem;
}  // namespace eng

namespace offroad {

class VehicleController;
class WheelController;

class VehicleUpgradeAndSetup : public eng::Behaviour {
 public:
  static inline eng::Ref<VehicleUpgradeAndSetup> obj;
  // Re-apply the additives (remote configuration arrived).
  static inline bool updateFuelMultiplicator = false;

  eng::Ref<VehicleController> vc;
  float initMaxPower = 0;
  float initTireRadius = 0;
  Vector3 initWheelSize{1, 1, 1};
  float tireRadiusUpgrade1 = 1.05f, tireRadiusUpgrade2 = 1.1f, tireRadiusUpgrade3 = 1.15f;
  float enginePercentUpgrade1 = 1.1f, enginePercentUpgrade2 = 1.2f, enginePercentUpgrade3 = 1.3f;
  eng::Ref<eng::GameObject> currentEngineSound;
  eng::Ref<eng::GameObject> engineSoundStock, engineSoundUpgrade1, engineSoundUpgrade2, engineSoundUpgrade3;
  eng::Ref<eng::Animator> hood;
  eng::Ref<eng::ParticleSystem> engineUpgradeParticle;
  int carId = 0;
  bool set = false;
  bool fuelAdditive = false;
  bool engineAdditive = false;

  void Awake() override;
  void Update() override;

  void CheckAdditives();
  void ChangeEngineMaxPower();
  void ChangeWheelSize();
  void UpdateDrivetrain();
  void UpdateDrivingAssists();
  // The wheel models now fitted become the base that the wheel-size upgrade
  // scales (a rim change calls it): each visual's scale taken back to the
  // unupgraded radius.
  void ResetWheelSizeBase();
  // The engine upgrade level whose sound set plays: the highest n with
  // upgrades 1..n all bought.
  static int EngineSoundLevel(int carId);

  template <class V>
  void Visit(V& v) {
    v.field("tireRadiusUpgrade1", tireRadiusUpgrade1);
    v.field("tireRadiusUpgrade2", tireRadiusUpgrade2);
    v.field("tireRadiusUpgrade3", tireRadiusUpgrade3);
    v.field("enginePercentUpgrade1", enginePercentUpgrade1);
    v.field("enginePercentUpgrade2", enginePercentUpgrade2);
    v.field("enginePercentUpgrade3", enginePercentUpgrade3);
    v.field("currentEngineSound", currentEngineSound);
    v.field("engineSoundStock", engineSoundStock);
    v.field("engineSoundUpgrade1", engineSoundUpgrade1);
    v.field("engineSoundUpgrade2", engineSoundUpgrade2);
    v.field("engineSoundUpgrade3", engineSoundUpgrade3);
    v.field("hood", hood);
    v.field("engineUpgradeParticle", engineUpgradeParticle);
    v.field("set", set);
    v.method("CheckAdditives", &VehicleUpgradeAndSetup::CheckAdditives);
    v.method("ChangeEngineMaxPower", &VehicleUpgradeAndSetup::ChangeEngineMaxPower);
    v.method("ChangeWheelSize", &VehicleUpgradeAndSetup::ChangeWheelSize);
    v.method("UpdateDrivetrain", &VehicleUpgradeAndSetup::UpdateDrivetrain);
    v.method("UpdateDrivingAssists", &VehicleUpgradeAndSetup::UpdateDrivingAssists);
  }

 private:
  // Each wheel's own template radius and visual scale, so wheels that differ
  // front to rear keep their ratio when scaled.
  struct WheelBase {
    eng::Ref<WheelController> wheel;
    float radius = 0;
    Vector3 visualScale{1, 1, 1};
  };
  std::vector<WheelBase> wheelBase_;
};

}  // namespace offroad
