/*
 * Applies stored purchases and choices to the car's engine, wheels, drivetrain and assists. Awake
 * first records the unmodified power, radii and visual scales, then runs the apply methods, which
 * multiply from those recorded values so that repeated calls do not compound. The apply methods
 * read their settings from the stored keys, so one has to be called again after its key changes.
 * Update ends the timed additives once the played time passes their stored end.
 */
#include "player_car/vehicle_upgrade_and_setup.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "platform/core/gameobject.h"
#include "platform/log/log.h"
#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/anim/animator.h"
#include "platform/render/particles.h"
#include "shell/core/keys.h"
#include "shell/my_real_time_played.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(VehicleUpgradeAndSetup);
ENG_STATIC_RESET([] {
  VehicleUpgradeAndSetup::obj = nullptr;
  VehicleUpgradeAndSetup::updateFuelMultiplicator = false;
});

namespace {
constexpr float kFuelAdditiveEfficiency = 0.5f;
constexpr float kEngineAdditivePower = 1.25f;

bool MissionCarDriven() { return keys::MissionCar.Get() != 0; }
// A stored factor the car service could not have written (NaN, infinite,
// or beyond the car's last upgrade, as a damaged store or cloud record may
// carry) would leave the car unable to move: it reads as no upgrade.
float StoredFactor(float stored, std::initializer_list<float> levels, const char* what, int car) {
  const float largest = std::max(1.0f, std::max(levels));
  // NaN fails every comparison, so it needs its own test. The small margin absorbs float rounding:
  // with a top level of 1.3, a stored 1.3001 passes and 1.5 reads as 1.
  if (!std::isfinite(stored) || stored > largest * 1.0001f) {
    eng::Log::Warning(std::string("VehicleUpgradeAndSetup: stored ") + what + " factor of car " + std::to_string(car) + " (" +
                      std::to_string(stored) + ") is beyond its upgrades; read as none");
    return 1.0f;
  }
  // Anything below 1, zero included, counts as no upgrade and gives no warning.
  return stored < 1 ? 1.0f : stored;
}
int PlayedSeconds() { return MyRealTimePlayed::obj ? MyRealTimePlayed::obj->myRealtime : MyRealTimePlayed::myRealtimeStatic; }
}  // namespace

void VehicleUpgradeAndSetup::Awake() {
  obj = this;
  vc = GetComponent<VehicleController>();
  if (!vc) return;
  // This has to be read before the first CheckAdditives call, which overwrites maxPower; read
  // later, it would already contain the upgrades.
  initMaxPower = vc->engine.maxPower;
  for (Axle& a : vc->axles)
    for (Wheel* w : {&a.leftWheel, &a.rightWheel}) {
      WheelController* wc = w->wheelController;
      if (!wc) continue;
      WheelBase b;
      b.wheel = wc;
      // Radius and scale are taken before ChangeWheelSize runs, for the same reason as the power
      // above.
      b.radius = wc->tireRadius();
      if (GameObject* vis = wc->Visual()) b.visualScale = vis->transform()->localScale();
      wheelBase_.push_back(b);
    }
  if (!vc->axles.empty() && vc->axles[0].leftWheel.wheelController)
    initTireRadius = vc->axles[0].leftWheel.wheelController->tireRadius();
  if (vc->axles.size() > 1 && vc->axles[1].leftWheel.wheelController)
    if (GameObject* vis = vc->axles[1].leftWheel.wheelController->Visual()) initWheelSize = vis->transform()->localScale();
  CheckAdditives();
  ChangeWheelSize();
  UpdateDrivetrain();
  UpdateDrivingAssists();
}

void VehicleUpgradeAndSetup::CheckAdditives() {
  if (!vc) return;
  fuelAdditive = keys::FuelAdditive.Get() == 1;
  // Working from baseEfficiency rather than the current value lets this run any number of times:
  // the additive halves the base once, and without it the base returns.
  vc->fuel.efficiency = vc->fuel.baseEfficiency * (fuelAdditive ? kFuelAdditiveEfficiency : 1.0f);
  engineAdditive = keys::EngineAdditive.Get() == 1;
  ChangeEngineMaxPower();
}

int VehicleUpgradeAndSetup::EngineSoundLevel(int id) {
  // The first gap ends the search: upgrades 1 and 3 without 2 give level 1.
  if (keys::EngineUpgrade1.Get(id) <= 0) return 0;
  if (keys::EngineUpgrade2.Get(id) <= 0) return 1;
  if (keys::EngineUpgrade3.Get(id) <= 0) return 2;
  return 3;
}

void VehicleUpgradeAndSetup::ChangeEngineMaxPower() {
  if (!vc) return;
  carId = keys::SelectedCar.Get();
  const float factor = StoredFactor(keys::CarEngineMaxPowerModificator.Get(carId),
                                    {enginePercentUpgrade1, enginePercentUpgrade2, enginePercentUpgrade3}, "engine", carId);
  // Upgrade and additive multiply: a base of 100 with factor 1.2 and the additive gives 100 * 1.2
  // * 1.25 = 150.
  vc->engine.maxPower = factor * initMaxPower * (engineAdditive ? kEngineAdditivePower : 1.0f);
  if (MissionCarDriven()) {
    currentEngineSound = engineSoundStock;
    Show(engineSoundStock, true);
    return;
  }
  GameObject* sets[] = {engineSoundStock, engineSoundUpgrade1, engineSoundUpgrade2, engineSoundUpgrade3};
  const int level = EngineSoundLevel(carId);
  currentEngineSound = sets[level];
  // The chosen set is shown and the other three hidden, so two engine sounds do not play together.
  for (int i = 0; i < 4; ++i) Show(sets[i], i == level);
}

void VehicleUpgradeAndSetup::ChangeWheelSize() {
  if (!vc || MissionCarDriven()) return;
  const int car = keys::SelectedCar.Get();
  const float factor = StoredFactor(keys::CarWheelSizeModificator.Get(car),
                                    {tireRadiusUpgrade1, tireRadiusUpgrade2, tireRadiusUpgrade3}, "wheel-size", car);
  for (WheelBase& b : wheelBase_) {
    WheelController* wc = b.wheel;
    if (!wc) continue;
    // Tyre and model scale by the same factor, so they keep matching: a 0.4 radius at factor 1.1
    // becomes 0.44.
    wc->SetTireRadius(factor * b.radius);
    if (GameObject* vis = wc->Visual()) vis->transform()->SetLocalScale(b.visualScale * factor);
  }
}

void VehicleUpgradeAndSetup::ResetWheelSizeBase() {
  for (WheelBase& b : wheelBase_) {
    WheelController* wc = b.wheel;
    GameObject* vis = wc ? wc->Visual() : nullptr;
    // The radius is divided by below, so a wheel with almost none is skipped and keeps its old
    // base.
    if (!vis || wc->tireRadius() <= 1e-4f) continue;
    // Takes the current upgrade out of the scale: a model at scale 1.1 on a 0.44 tyre with base
    // radius 0.4 gives 1.1 * 0.4 / 0.44 = 1.
    b.visualScale = vis->transform()->localScale() * (b.radius / wc->tireRadius());
  }
  if (vc && vc->axles.size() > 1 && vc->axles[1].leftWheel.wheelController)
    if (GameObject* vis = vc->axles[1].leftWheel.wheelController->Visual())
      if (float r = vc->axles[1].leftWheel.wheelController->tireRadius(); r > 1e-4f)
        initWheelSize = vis->transform()->localScale() * (initTireRadius / r);
}

void VehicleUpgradeAndSetup::UpdateDrivetrain() {
  if (!vc || vc->axles.size() < 2) return;
  float front = 0, rear = 0;
  switch (keys::CarDrivetrain.Get(keys::SelectedCar.Get())) {
    case 0: front = 1, rear = 1; break;
    case 1: front = 1, rear = 0; break;
    case 2: front = 0, rear = 1; break;
    // An unknown stored value leaves the axles' power split as it was.
    default: return;
  }
  vc->axles[0].powerCoefficient = front;
  vc->axles[1].powerCoefficient = rear;
}

void VehicleUpgradeAndSetup::UpdateDrivingAssists() {
  if (!vc) return;
  const int id = keys::SelectedCar.Get();
  vc->drivingAssists.abs.enabled = keys::CarAbs.Get(id) == 1;
  vc->drivingAssists.stability.enabled = keys::CarEsp.Get(id) == 1;
  vc->drivingAssists.tcs.enabled = keys::CarTcs.Get(id) == 1;
}

void VehicleUpgradeAndSetup::Update() {
  if (!set) carId = keys::SelectedCar.Get();
  if (updateFuelMultiplicator) {
    CheckAdditives();
    updateFuelMultiplicator = false;
  }
  const int now = PlayedSeconds();
  // End times are in played seconds, and the test is strict: an additive ending at 600 still works
  // at 600 and stops at 601.
  if (fuelAdditive && keys::FuelAdditiveEndTime.Get() < now) {
    keys::FuelAdditive.Set(0);
    keys::FuelAdditiveEndTime.Set(0);
    // CheckAdditives reads the key again, so the key has to be cleared first or the additive would
    // be applied once more.
    CheckAdditives();
    fuelAdditive = false;
  }
  if (engineAdditive && keys::EngineAdditiveEndTime.Get() < now) {
    keys::EngineAdditive.Set(0);
    keys::EngineAdditiveEndTime.Set(0);
    // ChangeEngineMaxPower reads this flag and not the key, so the flag must drop before the call
    // for the extra power to go.
    engineAdditive = false;
    ChangeEngineMaxPower();
  }
}

}  // namespace offroad
