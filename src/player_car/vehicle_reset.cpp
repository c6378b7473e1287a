/*
 * Runs the manual placement of a stuck car as a small state machine driven by static request
 * flags. Update polls the flags: one request spawns the ghost and freezes the car and the race
 * clock, and another moves the car to the ghost or drops the attempt. Both endings go through
 * EndPlacement, which undoes what StartPlacement froze. Separately, Update watches for a stuck car
 * and shows a one-time hint, remembered in a stored key.
 */
#include "player_car/vehicle_reset.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/core/resources.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/services/analytics.h"
#include "platform/ui/controls.h"
#include "player_car/camera_changer.h"
#include "player_car/game_ui_manager.h"
#include "player_car/race_hooks.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/core/show.h"
#include "vehicle/vehicle_controller.h"
#include "vehicle/wheel_controller.h"
#include "player_car/place_render_position.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(VehicleReset);
ENG_STATIC_RESET([] {
  VehicleReset::moveCar = false;
  VehicleReset::respawnCar = false;
  VehicleReset::cancelMove = false;
  VehicleReset::hintPausedTime = false;
});
namespace {

void SetInteractable(Button* b, bool on) {
  if (b) b->interactable = on;
}
}  // namespace

// ---------------------------------------------------------------- VehicleReset

bool VehicleReset::LooksStuck(float torque, float rpm, float speed, float pitch, int grounded) {
  // Pitch is read as 0 to 360, so nose-up and nose-down tilts sit at opposite ends: 350 means 10
  // degrees the other way and is not steep, while 25 or 330 is. With 4 wheels grounded the car
  // needs such a pitch to count as stuck; with 3 or fewer it does not.
  const bool steep = pitch > 20 && pitch < 340;
  return torque > 100 && rpm > 30 && speed < 1 && (steep || grounded <= 3);
}

void VehicleReset::Start() {
  VehicleController* car = GetComponent<VehicleController>();
  vehicleControllerActive = car && car->active;
  // The requests are static and outlast a car, so one left from before must not act on this car.
  moveCar = respawnCar = cancelMove = false;
  moveCarHintWasShown = keys::GameMoveCarHint.Exists();
}

void VehicleReset::UpdateStuckHint(VehicleController* car) {
  if (moveCarHintWasShown) return;
  int grounded = 0;
  float rpm = 0;
  for (Axle& a : car->axles)
    for (Wheel* w : {&a.leftWheel, &a.rightWheel}) {
      if (!w->wheelController) continue;
      grounded += w->IsGrounded();
      rpm = std::max(rpm, w->RPM());
    }
  if (!LooksStuck(car->engine.Torque(), rpm, car->Speed(), car->transform()->eulerAngles().x, grounded)) return;
  // The timer is not cleared when the car gets free, so stuck moments add up: three of 0.6 seconds
  // pass the 1.5 second limit. Paused frames are left out.
  if (Time::timeScale != 0) moveCarHintTimer += float(Time::deltaTime);
  MainGameManager* mgm = MainGameManager::obj;
  if (moveCarHintTimer > 1.5f && mgm) {
    Show(mgm->moveCarHintTutorialPanel, true);
    Time::timeScale = 0;
    moveCarHintWasShown = true;
    keys::GameMoveCarHint.Set(1);
  }
}

void VehicleReset::Update() {
  VehicleController* car = GetComponent<VehicleController>();
  if (!car) return;
  UpdateStuckHint(car);
  if (!vehicleControllerActive) return;
  // inProgress makes a held moveCar start one placement. EndPlacement does not clear moveCar, so a
  // flag still raised afterwards starts another on the next Update. If apply and cancel are both
  // raised, apply wins.
  if (moveCar && !inProgress) {
    StartPlacement(car);
  } else if (respawnCar && inProgress) {
    EndPlacement(car, true);
  } else if (cancelMove && inProgress) {
    EndPlacement(car, false);
  }
}

void VehicleReset::StartPlacement(VehicleController* car) {
  CameraChanger::cameraFollowEnable = true;
  Transform* t = car->transform();
  if (PlaceRender) {
    // The ghost takes the car's heading but not its pitch or roll, so it stands upright even if
    // the car lies on its side.
    instantiatedPlaceRender = Instantiate(*PlaceRender, t->position(), Quat::Euler(Vector3(0, t->eulerAngles().y, 0)));
    if (instantiatedPlaceRender)
      if (auto* ghost = instantiatedPlaceRender->GetComponent<PlaceRenderPosition>()) ghost->car = gameObject();
  }
  // A kinematic body is not moved by gravity or contacts, so the car stays put while the ghost is
  // dragged.
  if (Rigidbody* rb = car->body()) rb->SetIsKinematic(true);
  inProgress = true;
  Log::Info("move-car: placing the car");
  if (RaceTimer::current) RaceTimer::current->SetPaused(true);
  if (MainGameManager::obj) SetInteractable(MainGameManager::obj->carSettingsButton, false);
}

void VehicleReset::EndPlacement(VehicleController* car, bool apply) {
  CameraChanger::cameraFollowDisable = true;
  Rigidbody* rb = car->body();
  if (apply && instantiatedPlaceRender) {
    Transform* t = car->transform();
    // The heading is read before the pose is changed; with pitch and roll set to 0 the car lands
    // upright, facing as it did.
    const float heading = t->eulerAngles().y;
    t->SetPosition(instantiatedPlaceRender->transform()->position());
    t->SetEulerAngles(Vector3(0, heading, 0));
  }
  if (rb) {
    // This comes before the velocities because they belong to a body that is simulated again.
    rb->SetIsKinematic(false);
    // The stuck car's spin is not carried to where it is set down.
    if (apply) {
      rb->SetVelocity(Vector3(0, 0, 0));
      rb->SetAngularVelocity(Vector3(0, 0, 0));
    }
  }
  // The ghost's position has been copied by now, so it can go; clearing the reference leaves the
  // next placement to make its own.
  if (instantiatedPlaceRender) Destroy(instantiatedPlaceRender.get());
  instantiatedPlaceRender = nullptr;
  inProgress = false;
  // Cancelling resumes the race clock too, without a penalty: a clock left
  // paused would stop counting for the rest of the race.
  if (RaceTimer::current) {
    RaceTimer::current->SetPaused(false);
    if (apply) RaceTimer::current->AddPenalty();
  }
  if (apply)
    respawnCar = false;
  else
    cancelMove = false;
  MainGameManager* mgm = MainGameManager::obj;
  if (mgm && !IsShown(mgm->gasStationPanel)) {
    if (GameUIManager::obj) Show(GameUIManager::obj->MobileControls, true);
    // During a mission car the settings button stays disabled, as it does while the gas station
    // panel is open.
    if (keys::MissionCar.Get() == 0) SetInteractable(mgm->carSettingsButton, true);
  }
  if (GameUIManager* hud = GameUIManager::obj) {
    Show(hud->ApplyMovementButton, false);
    Show(hud->CancelMovementButton, false);
  }
  if (apply) {
    // The pose was written to the transform, so it is pushed to physics now instead of waiting for
    // the next simulation step.
    Physics::SyncTransforms();
    const Vector3 p = car->transform()->position();
    char line[120];
    std::snprintf(line, sizeof line, "move-car: car set down at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    Log::Info(line);
  } else {
    Log::Info("move-car: cancelled");
  }
}

}  // namespace offroad
